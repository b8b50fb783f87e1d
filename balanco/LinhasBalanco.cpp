/*
 * Reads the lines statement from its text resource, as one text or split into lines, and lists the
 * names of its result columns.
 */
#include "LinhasBalanco.h"

#include <QFile>
#include <stdexcept>

namespace zelto::balanco {

QString qrRelatorioText() {
    QFile file(QStringLiteral(":/balanco/sql/Qr_Relatorio.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the resource :/balanco/sql/Qr_Relatorio.sql is missing");
    QString text = QString::fromUtf8(file.readAll());
    // Cleaned before anyone splits it: "A", carriage return, line feed, "B", line feed becomes the
    // two lines A and B, with no empty third.
    text.remove(QLatin1Char('\r'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QStringList qrRelatorioSql() {
    return qrRelatorioText().split(QLatin1Char('\n'));
}

QStringList colunasLinhas() {
    QStringList nomes;
    for (const char* nome :
         {coluna::codigoGrandeGrupo, coluna::descricaoGrandeGrupo, coluna::codigoGrupo,
          coluna::descricaoGrupo, coluna::origem, coluna::codigoSubgrupo, coluna::descricaoSubgrupo,
          coluna::detalhes1, coluna::detalhes2, coluna::saldo, coluna::saldoComputado,
          coluna::rowcontrolCount, coluna::rowcontrolNum})
        nomes << QString::fromLatin1(nome);
    return nomes;
}

} // namespace zelto::balanco
