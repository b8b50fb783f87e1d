/*
 * Gives the timing programs one shared route: read the command line, log in, choose filters and
 * stock locations, drain the resulting query, then reduce the timings to one figure. lerTudo
 * expects a query that is already open and starts it from the first row itself. Nothing is kept
 * between calls, so whoever calls entrar owns the connection it returns.
 */
#include "MedidaBalanco.h"

#include "server/EmbeddedEngine.h"
#include "server/Login.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace zelto::bench {

bool lerOpcaoComum(const QStringList& args, int& i, OpcoesComuns& o) {
    const QString& a = args[i];
    if (a != QLatin1String("--user") && a != QLatin1String("--runs"))
        return false;
    if (i + 1 >= args.size())
        throw std::invalid_argument("no value after " + a.toStdString());
    // The reference a is bound to the list element, not to i, so it still names the option after
    // the increment.
    const QString valor = args[++i];
    // toInt gives 0 for text that is no number, so "--runs abc" and "--runs 0" both become 1 run.
    if (a == QLatin1String("--user"))
        o.usuario = valor;
    else
        o.execucoes = std::max(1, valor.toInt());
    return true;
}

std::unique_ptr<db::Connection> entrar(const QString& setting, const QString& usuario) {
    server::registerEmbeddedEngine(); // a file path or "sqlite:" opens the embedded engine
    server::LoginRequest pedido;
    pedido.setting = setting;
    pedido.user = usuario;
    // Only the variable's presence counts: set but empty, it still turns the demo login off.
    pedido.demo = !qEnvironmentVariableIsSet("ZELTO_PASSWORD");
    return server::logIn(pedido);
}

QStringList almoxarifadosAtivos(double empresa) {
    db::Query q;
    q.sql() << QStringLiteral("select a.codigo_almoxarifado")
            << QStringLiteral("  from zelto_mat.almoxarifado a")
            << QStringLiteral(" where a.ativo = 1")
            << QStringLiteral("   and zelto.permissao_empresa(a.codigo_empresa) = 1")
            << QStringLiteral("   and (:empresa = 0 or a.codigo_empresa = :empresa)")
            << QStringLiteral(" order by a.codigo_almoxarifado");
    q.setFloat(QStringLiteral("empresa"), empresa);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

balanco::FiltrosBalanco filtrosUsuais() {
    balanco::FiltrosBalanco f;
    f.codigoEmpresa = 0;
    f.dataInicial = DateTime::fromYmdHms(2025, 1, 1);
    f.dataFinal = DateTime::fromYmdHms(2025, 12, 31);
    f.dataBase = DateTime::fromYmdHms(2025, 12, 31);
    return f;
}

int lerTudo(db::Query& q) {
    int linhas = 0;
    double soma = 0;
    for (q.first(); !q.eof(); q.next()) {
        // A null adds 0 and a text adds its length, so each field is fetched whatever its type.
        for (int i = 0; i < q.fieldCount(); ++i)
            if (q.field(i).dataType() != db::FieldType::Text)
                soma += q.field(i).isNull() ? 0.0 : q.field(i).asFloat();
            else
                soma += double(q.field(i).asString().size());
        ++linhas;
    }
    if (soma == -1.0) // keeps the reads from being optimised away
        std::printf(" ");
    return linhas;
}

double mediana(std::vector<double> v) {
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // Sorted 1, 2, 3, 10 gives (2 + 3) / 2 = 2.5; sorted 1, 3, 5 gives v[1] = 3.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace zelto::bench
