/*
 * Runs the balance statement against a fresh database and hands its rows to the tests as Linha
 * values. SetUp creates the file, opens a session on it, attaches the database and seeds users,
 * companies and currencies; tests then add rows through inserir and its wrappers. executar takes
 * the statement text, binds a Parametros and reads every row, and daOrigem and unica pick out the
 * lines of one section. Seeding goes natively to the session's connection, while the statement
 * runs through db::Query. NULL is kept apart from zero and empty text all the way, by means of
 * optionals.
 */
#include "LinhasFixture.h"

#include "platform/core/Decimal.h"

#include <QFile>
#include <QStringList>

#include <stdexcept>

namespace zelto::balanco::testing {

namespace {

// Writes a value as SQL text for inserir. Invalid or null variants become NULL, numbers stay
// unquoted, and everything else is quoted with inner quotes doubled, so D'AVILA becomes
// 'D''AVILA'. Dates come from the tests as doubles and are therefore written as plain numbers.
QString literal(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return formatShortest(v.toDouble());
    default: {
        QString text = v.toString();
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

// The three readers below ask isNull first, so that a NULL column arrives as nullopt and a test
// can tell it from an empty text or a 0.
std::optional<QString> texto(db::Field& f) {
    if (f.isNull())
        return std::nullopt;
    return f.asString();
}

std::optional<qint64> inteiro(db::Field& f) {
    if (f.isNull())
        return std::nullopt;
    return f.asInteger();
}

std::optional<double> numero(db::Field& f) {
    if (f.isNull())
        return std::nullopt;
    return f.asFloat();
}

// The statement under test: the module's resource, or, for checking that the
// tests notice a changed statement, the file named by ZELTO_LINHAS_SQL.
QStringList textoDoRelatorio() {
    // Unset and empty are treated alike and give the resource. A named file that cannot be opened
    // throws instead of falling back, otherwise the tests would pass on a statement nobody meant
    // to run.
    const QByteArray arquivo = qgetenv("ZELTO_LINHAS_SQL");
    if (arquivo.isEmpty())
        return qrRelatorioSql();
    QFile f(QString::fromLocal8Bit(arquivo));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + arquivo.toStdString());
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

// Called between setSql and open. A missing company is bound as a typed null, which is a different
// case from company 0; tests use both.
void vincular(db::Query& q, const Parametros& p) {
    if (p.codigoEmpresa)
        q.setFloat(QStringLiteral("CODIGO_EMPRESA"), *p.codigoEmpresa);
    else
        q.setNull(QStringLiteral("CODIGO_EMPRESA"), db::ParamType::Float);
    q.setDateTime(QStringLiteral("DATA_INICIAL"), DateTime(p.dataInicial));
    q.setDateTime(QStringLiteral("DATA_FINAL"), DateTime(p.dataFinal));
    q.setDateTime(QStringLiteral("DATA_BASE"), DateTime(p.dataBase));
    q.setFloat(QStringLiteral("CODIGO_EMPRESA_LOCAL"), p.codigoEmpresaLocal);
    q.setInteger(QStringLiteral("ocultar_saldo_zero"), p.ocultarSaldoZero);
}

} // namespace

// Swaps the body of one section and keeps its heading. The heading must match exactly: the title
// indented by eight spaces, then a line of 66 dashes with the same indent. The body runs up to the
// next "union all" line, so the last section, which has none after it, cannot be replaced. An
// empty result means nothing was replaced, and callers should check for it.
QString comSecao(const QString& texto, const QString& titulo, const QString& secao) {
    const QString cabecalho = QStringLiteral("        ") + titulo + QStringLiteral("\n        ") +
                              QString(66, QLatin1Char('-')) + QLatin1Char('\n');
    const qsizetype inicio = texto.indexOf(cabecalho);
    if (inicio < 0)
        return QString();
    const qsizetype fim = texto.indexOf(QStringLiteral("\n        union all\n"), inicio);
    if (fim < 0)
        return QString();
    // The tail begins with the line break before "union all", so secao needs no line break at its
    // end.
    return texto.left(inicio + cabecalho.size()) + secao + texto.mid(fim);
}

// Compares line by line in order, with amounts compared exactly and NULL different from 0. A
// differing size ends this function only; the calling test goes on after it.
void esperaAsMesmasLinhas(const std::vector<Linha>& obtido, const std::vector<Linha>& esperado) {
    ASSERT_EQ(obtido.size(), esperado.size());
    for (std::size_t i = 0; i < esperado.size(); ++i) {
        EXPECT_EQ(obtido[i].codigoSubgrupo, esperado[i].codigoSubgrupo) << i;
        EXPECT_EQ(obtido[i].descricaoSubgrupo, esperado[i].descricaoSubgrupo) << i;
        EXPECT_EQ(obtido[i].saldo, esperado[i].saldo) << obtido[i];
        EXPECT_EQ(obtido[i].saldoComputado, esperado[i].saldoComputado) << obtido[i];
        EXPECT_EQ(obtido[i].rowcontrolNum, esperado[i].rowcontrolNum) << obtido[i];
        EXPECT_EQ(obtido[i].rowcontrolCount, esperado[i].rowcontrolCount) << obtido[i];
    }
}

std::ostream& operator<<(std::ostream& os, const Linha& l) {
    auto opt = [](const auto& v) -> std::string {
        if (!v)
            return "NULL";
        // The branches must be chosen at compile time, since std::to_string does not accept a
        // QString. Texts are quoted, so the text "NULL" can be told from a missing value, which
        // prints without quotes.
        if constexpr (std::is_same_v<std::decay_t<decltype(*v)>, QString>)
            return '"' + v->toStdString() + '"';
        else if constexpr (std::is_same_v<std::decay_t<decltype(*v)>, double>)
            return formatShortest(*v).toStdString();
        else
            return std::to_string(*v);
    };
    return os << '{' << l.codigoGrandeGrupo << ' ' << l.descricaoGrandeGrupo.toStdString() << " | "
              << opt(l.codigoGrupo) << ' ' << opt(l.descricaoGrupo) << " | "
              << l.origem.toStdString() << " | " << opt(l.codigoSubgrupo) << ' '
              << opt(l.descricaoSubgrupo) << " | " << opt(l.detalhes1) << ' ' << opt(l.detalhes2)
              << " | " << opt(l.saldo) << ' ' << opt(l.saldoComputado) << " | " << l.rowcontrolNum
              << '/' << l.rowcontrolCount << '}';
}

// The order matters: the session needs the file, the database needs the session, and nativo needs
// the session as well. The user gets companies 1 and 2 only; company 3 exists without a permission
// row, so tests can check that it stays out.
void LinhasBalancoTest::SetUp() {
    caminho_ = banco_.create(QStringLiteral("balanco.db"));
    ASSERT_FALSE(caminho_.isEmpty());
    sessao_ = std::make_unique<server::Session>(caminho_, QStringLiteral("CONTADOR"));
    database_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    database_->attach(sessao_.get());

    nativo(QStringLiteral(
        "UPDATE zelto__config_zelto SET moeda_nacional = 1;"
        "INSERT INTO zelto__usuario (usuario, nome) VALUES ('CONTADOR', 'Contador');"
        "INSERT INTO zelto__usuario_empresa VALUES ('CONTADOR', 1);"
        "INSERT INTO zelto__usuario_empresa VALUES ('CONTADOR', 2);"
        "INSERT INTO zelto_fis__empresa (codigo_empresa, razao_social) VALUES (1, 'ALFA COMERCIO');"
        "INSERT INTO zelto_fis__empresa (codigo_empresa, razao_social) VALUES (2, 'BETA "
        "INDUSTRIA');"
        "INSERT INTO zelto_fis__empresa (codigo_empresa, razao_social) VALUES (3, 'GAMA RESTRITA');"
        "INSERT INTO zelto_fin__indice_economico VALUES (1, 'R$', 'REAL');"
        "INSERT INTO zelto_fin__indice_economico VALUES (2, 'US$', 'DOLAR');"));
}

void LinhasBalancoTest::TearDown() {
    // The database was given a bare pointer to the session, so it goes first.
    database_.reset();
    sessao_.reset();
}

// Changes the user on the same file. The database is detached before the assignment, because that
// destroys the old session it was pointing to.
void LinhasBalancoTest::entrarComo(const QString& usuario) {
    database_->detach();
    sessao_ = std::make_unique<server::Session>(caminho_, usuario);
    database_->attach(sessao_.get());
}

// Sends the text to the connection as it is, so tables need their native names with a double
// underscore; one call may hold several statements, as in SetUp.
void LinhasBalancoTest::nativo(const QString& sql) {
    sessao_->connection().executeNative(sql);
}

// Accepts the dotted table name and turns it into the native one: zelto_fin.banco becomes
// zelto_fin__banco. Columns not listed are left to the table's defaults.
void LinhasBalancoTest::inserir(const char* tabela, std::initializer_list<Coluna> colunas) {
    QStringList nomes, valores;
    for (const Coluna& c : colunas) {
        nomes << QString::fromLatin1(c.first);
        valores << literal(c.second);
    }
    const QString nome = QString::fromLatin1(tabela).replace(QLatin1Char('.'), QLatin1String("__"));
    // All three parts are passed in one arg call, which fills them in a single pass; with chained
    // calls, a "%2" inside a value would be taken for a placeholder.
    nativo(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(nome, nomes.join(QLatin1Char(',')), valores.join(QLatin1Char(','))));
}

// Replaces the earlier choice instead of adding to it, and an empty list leaves no location
// chosen. The stock section reads its locations from these rows of key 1.
void LinhasBalancoTest::escolherAlmoxarifados(std::initializer_list<int> codigos) {
    // As the form does: empty the list of key 1, then one row per chosen code.
    sessao_->execute(QStringLiteral("DELETE ZELTO.CLAUSULA_IN WHERE CHAVE = :Chave"),
                     {db::Param{QStringLiteral("Chave"), db::ParamType::Integer, Variant(1)}});
    for (int codigo : codigos)
        sessao_->execute(QStringLiteral("INSERT INTO ZELTO.CLAUSULA_IN ( CHAVE , \nNUMERO ) \n"
                                        "VALUES ( :CHAVE , :DADOS )"),
                         {db::Param{QStringLiteral("CHAVE"), db::ParamType::Integer, Variant(1)},
                          db::Param{QStringLiteral("DADOS"), db::ParamType::Text,
                                    Variant(QString::number(codigo))}});
}

QString LinhasBalancoTest::relatorio() {
    return textoDoRelatorio().join(QLatin1Char('\n'));
}

std::vector<Linha> LinhasBalancoTest::executar(const Parametros& p) {
    return executarTexto(relatorio(), p);
}

// Takes any text, so a test can run a modified statement next to the current one. Fields are found
// by name and rows keep the order of the statement, on which the index checks in the tests rely.
std::vector<Linha> LinhasBalancoTest::executarTexto(const QString& relatorio, const Parametros& p) {
    db::Query q;
    q.setSql(relatorio.split(QLatin1Char('\n')));
    vincular(q, p);
    q.open();
    std::vector<Linha> linhas;
    for (q.first(); !q.eof(); q.next()) {
        Linha l;
        l.codigoGrandeGrupo =
            q.fieldByName(QString::fromLatin1(coluna::codigoGrandeGrupo)).asInteger();
        l.descricaoGrandeGrupo =
            q.fieldByName(QString::fromLatin1(coluna::descricaoGrandeGrupo)).asString();
        l.codigoGrupo = inteiro(q.fieldByName(QString::fromLatin1(coluna::codigoGrupo)));
        l.descricaoGrupo = texto(q.fieldByName(QString::fromLatin1(coluna::descricaoGrupo)));
        l.origem = q.fieldByName(QString::fromLatin1(coluna::origem)).asString();
        l.codigoSubgrupo = inteiro(q.fieldByName(QString::fromLatin1(coluna::codigoSubgrupo)));
        l.descricaoSubgrupo = texto(q.fieldByName(QString::fromLatin1(coluna::descricaoSubgrupo)));
        l.detalhes1 = texto(q.fieldByName(QString::fromLatin1(coluna::detalhes1)));
        l.detalhes2 = texto(q.fieldByName(QString::fromLatin1(coluna::detalhes2)));
        l.saldo = numero(q.fieldByName(QString::fromLatin1(coluna::saldo)));
        l.saldoComputado = numero(q.fieldByName(QString::fromLatin1(coluna::saldoComputado)));
        l.rowcontrolCount = q.fieldByName(QString::fromLatin1(coluna::rowcontrolCount)).asInteger();
        l.rowcontrolNum = q.fieldByName(QString::fromLatin1(coluna::rowcontrolNum)).asInteger();
        linhas.push_back(std::move(l));
    }
    return linhas;
}

// Returns the message of the database error, or an empty string when the statement runs. Other
// exceptions, such as the one for an unreadable statement file, pass through.
QString LinhasBalancoTest::erroAoExecutar(const Parametros& p) {
    try {
        executar(p);
    } catch (const db::DatabaseError& e) {
        return e.text();
    }
    return QString();
}

// Copies the matching lines in their original order; no match gives an empty vector.
std::vector<Linha> LinhasBalancoTest::daOrigem(const std::vector<Linha>& linhas,
                                               const QString& origem) {
    std::vector<Linha> out;
    for (const Linha& l : linhas)
        if (l.origem == origem)
            out.push_back(l);
    return out;
}

// Expects exactly one line of the origem. A different count fails the test without stopping it, so
// the caller still gets something to read: the first match, or a blank Linha when there is none.
Linha LinhasBalancoTest::unica(const std::vector<Linha>& linhas, const QString& origem) {
    const std::vector<Linha> out = daOrigem(linhas, origem);
    EXPECT_EQ(out.size(), 1u) << "origem " << origem.toStdString();
    return out.empty() ? Linha{} : out.front();
}

// Creates agency 10, the one contaCorrente writes into each account, so call it before seeding
// accounts.
void LinhasBalancoTest::bancoPadrao() {
    inserir("zelto_fin.banco", {{"codigo_banco", 341}, {"nome", "ITAU"}});
    inserir("zelto_fin.agencia",
            {{"sequencial_agencia", 10}, {"codigo_banco", 341}, {"numero_agencia", "0123"}});
}

// Company, account type and digit become NULL when not given.
void LinhasBalancoTest::contaCorrente(int seq, std::optional<int> empresa, std::optional<int> tipo,
                                      const QString& nome, const QString& numero,
                                      std::optional<QString> digito) {
    inserir("zelto_fin.conta_corrente",
            {{"sequencial_conta_corrente", seq},
             {"codigo_empresa", empresa ? QVariant(*empresa) : QVariant()},
             {"sequencial_agencia", 10},
             {"id_tipo_conta", tipo ? QVariant(*tipo) : QVariant()},
             {"nome", nome},
             {"numero_conta", numero},
             {"digito", digito ? QVariant(*digito) : QVariant()}});
}

// One day's totals for an account. A side passed as nullopt is stored as NULL and not as 0, so
// tests can cover both.
void LinhasBalancoTest::saldoDia(int conta, double data, std::optional<double> debito,
                                 std::optional<double> credito) {
    inserir("zelto_fin.saldo_conta",
            {{"sequencial_conta_corrente", conta},
             {"data", data},
             {"valor_debito", debito ? QVariant(*debito) : QVariant()},
             {"valor_credito", credito ? QVariant(*credito) : QVariant()}});
}

} // namespace zelto::balanco::testing
