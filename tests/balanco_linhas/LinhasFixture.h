#pragma once
// A fresh suite database with a session of the user CONTADOR, the module's
// connection "Data_Base" attached to it, and Qr_Relatorio opened through the
// module's query exactly as the report form binds it. The rows a test needs
// are written natively; what the test reads back is the balance sheet lines.
#include "balanco/LinhasBalanco.h"
#include "platform/core/DateTime.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "server/Schema.h"
#include "server/Session.h"
#include "tests/support/SuiteDatabase.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace zelto::balanco::testing {

// A calendar day (and time) of the fixtures, as the suite's date-time.
inline double dia(int y, int m, int d, int hh = 0, int mi = 0) {
    return DateTime::fromYmdHms(y, m, d, hh, mi).days();
}

// The fixtures' period is January 2025 and the base date 15 February 2025.
inline const double kInicio = dia(2025, 1, 1);
inline const double kFim = dia(2025, 1, 31);
inline const double kBase = dia(2025, 2, 15);

// Companies: 1 and 2 the user may see, 3 not.
inline constexpr int kEmpresa = 1;
inline constexpr int kOutraEmpresa = 2;
inline constexpr int kEmpresaOculta = 3;

// Currency indexes: 1 the national currency, 2 the dollar.
inline constexpr int kReal = 1;
inline constexpr int kDolar = 2;

struct Parametros {
    std::optional<double> codigoEmpresa = kEmpresa; // nullopt binds NULL
    double codigoEmpresaLocal = 0;
    double dataInicial = kInicio;
    double dataFinal = kFim;
    double dataBase = kBase;
    int ocultarSaldoZero = 0;
};

// One line of the balance sheet as the dataset delivers it.
struct Linha {
    qint64 codigoGrandeGrupo = 0;
    QString descricaoGrandeGrupo;
    std::optional<qint64> codigoGrupo;
    std::optional<QString> descricaoGrupo;
    QString origem;
    std::optional<qint64> codigoSubgrupo;
    std::optional<QString> descricaoSubgrupo;
    std::optional<QString> detalhes1;
    std::optional<QString> detalhes2;
    std::optional<double> saldo;
    std::optional<double> saldoComputado;
    qint64 rowcontrolCount = 0;
    qint64 rowcontrolNum = 0;
};

std::ostream& operator<<(std::ostream& os, const Linha& l);

// The statement with the section under the comment `titulo` (as the statement
// writes it, "-- 4. stock, by stock location (origem E)") replaced by
// `secao`, up to the next "union all"; empty when the section is not found.
QString comSecao(const QString& texto, const QString& titulo, const QString& secao);

// `obtido` line for line as `esperado`: the section's own key and caption, the
// amounts and the numbering.
void esperaAsMesmasLinhas(const std::vector<Linha>& obtido, const std::vector<Linha>& esperado);

// Column values of a native insert: QVariant() is NULL; numbers and texts as given.
using Coluna = std::pair<const char*, QVariant>;

class LinhasBalancoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes one row; the table as the statement names it ("zelto_fin.titulo_receber").
    void inserir(const char* tabela, std::initializer_list<Coluna> colunas);
    void nativo(const QString& sql);

    // The stock locations chosen on the form: the IN-list of key 1.
    void escolherAlmoxarifados(std::initializer_list<int> codigos);

    // Opens Qr_Relatorio with the six parameters and reads every row.
    std::vector<Linha> executar(const Parametros& p = {});
    // The statement under test: the module's resource, or, for checking that
    // the tests notice a changed statement, the file named by ZELTO_LINHAS_SQL.
    static QString relatorio();
    // Opens another text of the statement as executar does.
    std::vector<Linha> executarTexto(const QString& relatorio, const Parametros& p = {});
    // The server's error text when the statement fails; empty when it runs.
    QString erroAoExecutar(const Parametros& p = {});

    // The lines produced by one section, told by its origem.
    static std::vector<Linha> daOrigem(const std::vector<Linha>& linhas, const QString& origem);
    // The one line of a section that always yields exactly one.
    static Linha unica(const std::vector<Linha>& linhas, const QString& origem);

    // Opens a new session as another user; the module's connection follows it.
    void entrarComo(const QString& usuario);

    server::Session& sessao() { return *sessao_; }
    const QString& caminho() const { return caminho_; }

    // Common rows: a bank, agency, account type, supplier, customer, ...
    void bancoPadrao(); // banco 341 "ITAU", agencia 10
    void contaCorrente(int seq, std::optional<int> empresa, std::optional<int> tipo,
                       const QString& nome, const QString& numero,
                       std::optional<QString> digito = std::nullopt);
    void saldoDia(int conta, double data, std::optional<double> debito,
                  std::optional<double> credito);

private:
    zelto::test::SuiteDatabase banco_;
    QString caminho_;
    std::unique_ptr<server::Session> sessao_;
    std::unique_ptr<db::Database> database_;
};

} // namespace zelto::balanco::testing
