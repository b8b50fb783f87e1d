#pragma once
// Result rows of the lines query (the thirteen columns, in the query's order),
// built in code, and the balance sheet they must print, computed by hand.
#include "balanco/LinhasBalanco.h"
#include "platform/report/DataPipeline.h"

#include <QStringList>
#include <QVariant>
#include <memory>

namespace zelto::balanco::testing {

inline QStringList lineColumns() {
    return colunasLinhas();
}

inline QVariant null() {
    return QVariant();
}

// Ordered by codigo_grupo, codigo_subgrupo, detalhes_1 with nulls last, as the
// query returns them: the accounts without a type come after the liabilities.
inline std::unique_ptr<report::MemoryPipeline> balancoFixture() {
    auto p = std::make_unique<report::MemoryPipeline>(lineColumns());
    auto row = [&](int gg, const char* ggd, QVariant g, QVariant gd, const char* origem, int sub,
                   const char* subd, QVariant d1, QVariant d2, QVariant saldo, QVariant comp,
                   int count, int num) {
        p->addRow({double(gg), QString::fromUtf8(ggd), g, gd, QString::fromUtf8(origem),
                   double(sub), QString::fromUtf8(subd), d1, d2, saldo, comp, double(count),
                   double(num)});
    };
    const QVariant cc = QStringLiteral("CONTA CORRENTE");
    // ATIVO
    row(1, "ATIVO", 1.0, cc, "B", 1, "CAIXA ECONOMICA", "1234-5", "CEF", 1500.25, 1500.25, 2, 1);
    row(1, "ATIVO", 1.0, cc, "B", 341, "ITAU MATRIZ", "99887-1", "ITAU", -250.10, -250.10, 2, 2);
    row(1, "ATIVO", 2.0, "APLICACAO", "B", 1, "CDB BANCO X", "555", "X", 10000.0, 10000.0, 1, 1);
    row(1, "ATIVO", 102.0, "CLIENTES", "F", 1, "DUPLICATA", null(), null(), 123456.78, 123456.78, 3,
        1);
    row(1, "ATIVO", 102.0, "CLIENTES", "F", 2, "BOLETO", null(), null(), 1000.0, 1000.0, 3, 2);
    row(1, "ATIVO", 102.0, "CLIENTES", "DV", 9999, "(-) DEVOLUCOES DE VENDAS", null(), null(),
        -2345.67, -2345.67, 3, 3);
    row(1, "ATIVO", 103.0, "ESTOQUES", "E", 1, "ALMOXARIFADO CENTRAL", null(), null(), 50000.50,
        50000.50, 1, 1);
    row(1, "ATIVO", 104.0, "ADIANTAMENTOS", "AF", 1, "ANDIANTAMENTO FORNECEDORES", null(), null(),
        null(), null(), 1, 1);
    row(1, "ATIVO", 199.0, "DIVERSOS", "D", 1101, "EMPRESTIMOS A SOCIOS", null(), null(), 300.0,
        300.0, 1, 1);
    // PASSIVO
    row(2, "PASSIVO", 201.0, "FORNECEDORES", "M", 2101, "FORNECEDOR NACIONAL", null(), null(),
        80000.0, -80000.0, 2, 1);
    row(2, "PASSIVO", 201.0, "FORNECEDORES", "DC", 9999, "(-) DEVOLUÇÕES DE COMPRAS", null(),
        null(), -1500.0, 1500.0, 2, 2);
    row(2, "PASSIVO", 202.0, "ADIANTAMENTOS", "AC", 1, "ADIANTAMENTO CLIENTES", null(), null(),
        2000.0, -2000.0, 2, 1);
    row(2, "PASSIVO", 202.0, "ADIANTAMENTOS", "CI", 2, "CREDITOS NÃO IDENTIFICADOS", null(), null(),
        null(), null(), 2, 2);
    row(2, "PASSIVO", 299.0, "DIVERSOS", "D", 2201, "IMPOSTOS A PAGAR", null(), null(), 4321.09,
        -4321.09, 1, 1);
    // bank accounts without an account type: null group, sorted last
    row(1, "ATIVO", null(), null(), "B", 237, "BRADESCO FILIAL", "4455-6", "BRADESCO", 750.0, 750.0,
        2, 1);
    row(1, "ATIVO", null(), null(), "B", 237, "BRADESCO OUTRA", "4455-7", "BRADESCO", -50.0, -50.0,
        2, 2);
    return p;
}

// The body of the balance sheet as pdftotext prints it, runs of blanks made one.
// Subtotals only on each group's last row; group captions not repeated.
inline QStringList expectedBody() {
    return {
        "ATIVO",
        "CONTA CORRENTE 1 CAIXA ECONOMICA 1234-5 1,500.25",
        "341 ITAU MATRIZ 99887-1 (250.10) 1,250.15",
        "APLICACAO 1 CDB BANCO X 555 10,000.00 10,000.00",
        "CLIENTES 1 DUPLICATA 123,456.78",
        "2 BOLETO 1,000.00",
        "9999 (-) DEVOLUCOES DE VENDAS (2,345.67) 122,111.11",
        "ESTOQUES 1 ALMOXARIFADO CENTRAL 50,000.50 50,000.50",
        "ADIANTAMENTOS 1 ANDIANTAMENTO FORNECEDORES 0.00",
        "DIVERSOS 1101 EMPRESTIMOS A SOCIOS 300.00 300.00",
        "183,661.76",
        "PASSIVO",
        "FORNECEDORES 2101 FORNECEDOR NACIONAL 80,000.00",
        "9999 (-) DEVOLUÇÕES DE COMPRAS (1,500.00) 78,500.00",
        "ADIANTAMENTOS 1 ADIANTAMENTO CLIENTES 2,000.00",
        "2 CREDITOS NÃO IDENTIFICADOS 2,000.00",
        "DIVERSOS 2201 IMPOSTOS A PAGAR 4,321.09 4,321.09",
        "84,821.09",
        "ATIVO",
        "237 BRADESCO FILIAL 4455-6 750.00",
        "237 BRADESCO OUTRA 4455-7 (50.00) 700.00",
        "700.00",
        "RESULTADO DO BALANÇO 99,540.67",
    };
}

} // namespace zelto::balanco::testing
