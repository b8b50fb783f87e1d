/*
 * Lists the documents that make up the balance sheet lines, from one SQL resource per section, and
 * exports them as CSV or as a workbook. Both exports walk sections 1 to 11 in order with one query
 * object: the statement is loaded, bound without a line key so that it covers every line, and read
 * forward once. For a single line, secaoDaLinha() picks the section, chaveDaLinha() builds the
 * key, and vinculaDetalhes() binds that key to the section's statement. Column order is shared
 * knowledge: both writers recognise the date by its position in colunasDetalhes().
 */
#include "DetalhesBalanco.h"

#include "LinhasBalanco.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Decimal.h"
#include "platform/db/csv/CsvWriter.h"
#include "platform/xlsx/WorkbookWriter.h"

#include <QFile>

#include <QDate>

#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace zelto::balanco {

namespace {

// arquivo is the resource's base name in ASCII; nome is UTF-8 text shown to the user.
struct Secao {
    const char* arquivo;
    const char* nome;
};

// A section's number is its place here plus one, and the list in secaoDaLinha() follows the same
// order. Insert or move an entry in both, and keep kSecoesDetalhes equal to their length.
const std::array<Secao, kSecoesDetalhes> kSecoes = {{
    {"Qr_Detalhes_01_Contas", "Contas"},
    {"Qr_Detalhes_02_Clientes", "Clientes"},
    {"Qr_Detalhes_03_DevolucoesVendas", "Devoluções de Vendas"},
    {"Qr_Detalhes_04_Estoques", "Estoques"},
    {"Qr_Detalhes_05_AdiantamentosFornecedores", "Adiantamentos Fornecedores"},
    {"Qr_Detalhes_06_DiversosReceber", "Diversos a Receber"},
    {"Qr_Detalhes_07_Fornecedores", "Fornecedores"},
    {"Qr_Detalhes_08_DevolucoesCompras", "Devoluções de Compras"},
    {"Qr_Detalhes_09_AdiantamentosClientes", "Adiantamentos Clientes"},
    {"Qr_Detalhes_10_CreditosNaoIdentificados", "Créditos Não Identificados"},
    {"Qr_Detalhes_11_DiversosPagar", "Diversos a Pagar"},
}};

// Turns the 1-based section number into an index, so 0 and 12 throw instead of reading outside the
// table.
const Secao& secao(int n) {
    if (n < 1 || n > kSecoesDetalhes)
        throw std::out_of_range("no balance sheet section " + std::to_string(n));
    return kSecoes[std::size_t(n - 1)];
}

// Keeps a missing code apart from a code of 0, so that it compares equal to another missing code
// and is later bound as null.
std::optional<double> numero(const Variant& v) {
    if (v.isNull() || v.isEmpty())
        return std::nullopt;
    return v.toDouble();
}

// Opens the section's statement for every line of the run.
// The batch outputs read each section once from its first row to its last:
// forward-only, so the stock section's hundreds of thousands of documents
// pass through a batch of rows at a time instead of being held whole.
void abreSecao(db::Query& q, int n, const FiltrosBalanco& filtros) {
    // The same query object goes from section to section, so the previous statement and its
    // parameters are dropped before the new text is set. Binding comes after the text and before
    // opening; with no line given it selects every line.
    q.close();
    q.setForwardOnly(true);
    q.clearParams();
    q.setSql(qrDetalhesSql(n));
    vinculaDetalhes(q, filtros);
    q.open();
}

} // namespace

QStringList qrDetalhesSql(int n) {
    const QString nome =
        QStringLiteral(":/balanco/sql/%1.sql").arg(QLatin1String(secao(n).arquivo));
    QFile file(nome);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the resource " + nome.toStdString() + " is missing");
    // Carriage returns and trailing line feeds go before the split, so the list has no empty lines
    // at its end. Blank lines inside the statement are kept.
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QLatin1Char('\r'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

QString nomeSecaoDetalhes(int n) {
    return QString::fromUtf8(secao(n).nome);
}

int secaoDaLinha(const QString& origem, std::optional<double> codigoGrupo) {
    // Nine sections are known by origem alone: "M" stands at index 6 and gives section 7. Sections
    // 6 and 11 cannot be, since both take "D", so the group code decides below. "D" in group 199
    // gives 6, "T" in group 299 gives 11, and "D" in another group, or with no group, gives 0.
    static const std::array<const char*, kSecoesDetalhes> origens = {
        "B", "F", "DV", "E", "AF", "", "M", "DC", "AC", "CI", ""};
    for (int i = 0; i < kSecoesDetalhes; ++i)
        if (origens[std::size_t(i)][0] != '\0' && origem == QLatin1String(origens[std::size_t(i)]))
            return i + 1;
    // The sundry groups: receivable titles of origin D, payable titles of D or T.
    if (codigoGrupo == 199.0 && origem == QLatin1String("D"))
        return 6;
    if (codigoGrupo == 299.0 && (origem == QLatin1String("D") || origem == QLatin1String("T")))
        return 11;
    return 0;
}

ChaveLinha chaveDaLinha(db::Query& linhas, int row) {
    // Finds a column by name without regard to case, and throws when the lines lack it rather than
    // building an incomplete key.
    auto indice = [&](const char* nome) {
        for (int c = 0; c < linhas.fieldCount(); ++c)
            if (linhas.field(c).fieldName().compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
                return c;
        throw std::invalid_argument(std::string("the lines have no column ") + nome);
    };
    // Looked up once, as chave() may run for many rows. chave() reads these by position, so their
    // order here is fixed.
    const std::array<int, 5> colunas = {indice(coluna::codigoGrupo), indice(coluna::origem),
                                        indice(coluna::codigoSubgrupo), indice(coluna::detalhes1),
                                        indice(coluna::descricaoSubgrupo)};
    auto texto = [](const Variant& v) -> std::optional<QString> {
        if (v.isNull() || v.isEmpty())
            return std::nullopt;
        return v.toString();
    };
    auto chave = [&](int r) {
        ChaveLinha k;
        k.codigoGrupo = numero(linhas.valueAt(r, colunas[0]));
        k.origem = linhas.valueAt(r, colunas[1]).toString();
        k.codigoSubgrupo = numero(linhas.valueAt(r, colunas[2]));
        k.detalhes1 = texto(linhas.valueAt(r, colunas[3]));
        k.descricaoSubgrupo = texto(linhas.valueAt(r, colunas[4]));
        return k;
    };
    // Counts upwards from the row until the key changes. If rows 7, 8 and 9 are alike, row 9 gets
    // ordem 3 and row 7 keeps 1. It reads earlier rows through valueAt(), so the query must still
    // hold them.
    ChaveLinha k = chave(row);
    // The lines come ordered by this key, so the alike ones sit together
    // just above the row.
    for (int r = row - 1; r >= 0; --r) {
        const ChaveLinha antes = chave(r);
        if (antes.codigoGrupo != k.codigoGrupo || antes.origem != k.origem ||
            antes.codigoSubgrupo != k.codigoSubgrupo || antes.detalhes1 != k.detalhes1 ||
            antes.descricaoSubgrupo != k.descricaoSubgrupo)
            break;
        ++k.ordem;
    }
    return k;
}

void vinculaDetalhes(db::Query& q, const FiltrosBalanco& f,
                     const std::optional<ChaveLinha>& linha) {
    vinculaFiltros(q, f);
    // Tells the statement whether a line is asked for. The remaining parameters are bound in both
    // cases, so none keeps a value from an earlier use of the query.
    q.setInteger(QStringLiteral("linha"), linha ? 1 : 0);
    // Hides the file's numero(), which reads a value; this one binds it. A missing code is bound
    // as a typed null, not as 0.
    auto numero = [&](const char* nome, const std::optional<double>& v) {
        if (v)
            q.setFloat(QLatin1String(nome), *v);
        else
            q.setNull(QLatin1String(nome), db::ParamType::Float);
    };
    numero("linha_grupo", linha ? linha->codigoGrupo : std::nullopt);
    numero("linha_subgrupo", linha ? linha->codigoSubgrupo : std::nullopt);
    q.setText(QStringLiteral("linha_origem"), linha ? linha->origem : QString());
    auto texto = [&](const char* nome, const std::optional<QString>& v) {
        if (v)
            q.setText(QLatin1String(nome), *v);
        else
            q.setNull(QLatin1String(nome), db::ParamType::Text);
    };
    texto("linha_detalhes_1", linha ? linha->detalhes1 : std::nullopt);
    texto("linha_descricao", linha ? linha->descricaoSubgrupo : std::nullopt);
    q.setInteger(QStringLiteral("linha_ordem"), linha ? linha->ordem : 1);
}

// The order is the output's order, and both writers treat index 7, DATA, as the date. Adding or
// moving a column before it means changing that index in both. Every section's statement must
// return all nine names, as the fields are looked up by them.
QStringList colunasDetalhes() {
    // The line's key as the lines statement names it, then the document's own.
    return {QLatin1String(coluna::codigoGrandeGrupo),
            QLatin1String(coluna::codigoGrupo),
            QLatin1String(coluna::origem),
            QLatin1String(coluna::codigoSubgrupo),
            QLatin1String(coluna::detalhes1),
            QStringLiteral("DOCUMENTO"),
            QStringLiteral("PARCEIRO"),
            QStringLiteral("DATA"),
            QStringLiteral("VALOR")};
}

qint64 escreveDetalhesCsv(const FiltrosBalanco& filtros, const QString& destino) {
    AtomicFile f(destino);
    // Rows go out in blocks of about a megabyte: half a million documents
    // cost the reading, not the writing.
    QByteArray bloco;
    bloco.reserve(1 << 20);
    // Writes the block once it reaches 1 << 20 = 1,048,576 bytes, or whatever is left when fim is
    // true. An empty block is not written.
    auto grava = [&](bool fim) {
        if ((fim || bloco.size() >= (1 << 20)) && !bloco.isEmpty()) {
            if (f.write(bloco) != bloco.size())
                f.commit(); // throws the reason and drops the temporary file
            bloco.clear();
        }
    };
    const QStringList colunas = colunasDetalhes();
    QString linha;
    for (qsizetype c = 0; c < colunas.size(); ++c)
        linha += (c ? QStringLiteral(",") : QString()) + csv::field(colunas[c]);
    bloco += linha.toUtf8() + '\n';
    qint64 linhas = 0;
    db::Query q;
    for (int n = 1; n <= kSecoesDetalhes; ++n) {
        abreSecao(q, n, filtros);
        // Fetched anew for each section, after opening, since each section is a different
        // statement; within a section this spares a lookup by name on every row.
        std::vector<db::Field*> campos;
        for (const QString& nome : colunas)
            campos.push_back(&q.fieldByName(nome));
        for (q.first(); !q.eof(); q.next()) {
            linha.clear();
            for (std::size_t c = 0; c < campos.size(); ++c) {
                if (c)
                    linha += QLatin1Char(',');
                // the date column: a date-time however the rows settle it
                linha += csv::value(campos[c]->value(), c == 7);
            }
            bloco += linha.toUtf8();
            bloco += '\n';
            grava(false);
            ++linhas;
        }
        q.close();
    }
    // The last block is usually below the threshold, so it has to be flushed before the commit or
    // its rows would be lost.
    grava(true);
    f.commit();
    return linhas;
}

qint64 escreveDetalhesXlsx(const FiltrosBalanco& filtros, const QString& destino) {
    xlsx::WorkbookWriter workbook(destino);
    const QStringList colunas = colunasDetalhes();
    qint64 linhas = 0;
    db::Query q;
    for (int n = 1; n <= kSecoesDetalhes; ++n) {
        // Added before the query runs, so a section without documents still gets its sheet with
        // the captions.
        xlsx::Sheet& sheet = workbook.addSheet(nomeSecaoDetalhes(n));
        for (qsizetype c = 0; c < colunas.size(); ++c)
            sheet.writeText(0, int(c), colunas[c]);
        abreSecao(q, n, filtros);
        std::vector<db::Field*> campos;
        for (const QString& nome : colunas)
            campos.push_back(&q.fieldByName(nome));
        int row = 0;
        for (q.first(); !q.eof(); q.next()) {
            // Row 0 holds the captions, so documents start at row 1 and the last index that fits
            // is 1,048,575. One document more throws, and the workbook is not committed.
            if (++row >= xlsx::kMaxRows)
                throw xlsx::XlsxError(
                    QStringLiteral("A planilha \"%1\" não comporta mais de 1.048.576 linhas.")
                        .arg(sheet.name()));
            for (int c = 0; c < int(campos.size()); ++c) {
                const Variant v = campos[std::size_t(c)]->value();
                if (v.isNull() || v.isEmpty())
                    continue; // an empty cell
                // Position comes before type: DATA is written as a date whatever type the value
                // has, and the other columns go by whether the value is numeric.
                if (c == 7)
                    sheet.writeDateTime(row, c, v.toDateTime());
                else if (v.isNumeric())
                    sheet.writeNumber(row, c, v.toDouble());
                else
                    sheet.writeText(row, c, v.toString());
            }
            ++linhas;
        }
        q.close();
    }
    workbook.commit();
    return linhas;
}

// Adds decimals, so 0.1 + 0.2 gives 0.3 with no binary remainder. It runs to the end and then
// returns to the first row, so it needs a query that can go back, unlike the forward-only ones of
// the exports.
Decimal somaDocumentos(db::Query& documentos) {
    Decimal total;
    // Taken once; the same field gives the current row's value as the query advances.
    const db::Field& valor = documentos.fieldByName(QStringLiteral("VALOR"));
    for (documentos.first(); !documentos.eof(); documentos.next())
        total += valor.asDecimal();
    documentos.first();
    return total;
}

} // namespace zelto::balanco
