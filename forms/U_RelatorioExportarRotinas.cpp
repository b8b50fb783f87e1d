/*
 * Writes a query's records to a one-sheet workbook, deciding each cell's type from its text. A
 * field first becomes text through textoDoCampo, then leValorPlanilha reads that text back as a
 * number, a date or plain text, and the result selects the write call. Both directions use the
 * same decimal separator setting, so a number written as text can be read back.
 */
#include "U_RelatorioExportarRotinas.h"

#include "platform/db/Query.h"
#include "platform/ui/Formats.h"
#include "platform/xlsx/WorkbookWriter.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace zelto::forms {

namespace {

// A new sheet's columns, in characters of the default font.
constexpr double kLarguraPadrao = 8.43;

QString textoDoNumero(double v) {
    // Fifteen significant digits, as the suite turns a floating-point value into text.
    QString t = QString::number(v, 'g', 15);
    // QString::number always writes a point, so it is swapped for the configured separator: 1234.5
    // becomes "1234,5" with a comma. Very large or small values come out with an exponent, such as
    // "1e+15", which leNumero accepts.
    return t.replace(QLatin1Char('.'), ui::numberSeparators().decimal);
}

QString textoDaData(DateTime d) {
    const QDateTime dt = d.toQDateTime();
    QString t = ui::formatShortDate(dt.date());
    // Midnight counts as having no time of day, so such a value shows its date alone.
    if (dt.time() != QTime(0, 0))
        t += QLatin1Char(' ') + dt.time().toString(QStringLiteral("hh:mm:ss"));
    return t;
}

std::optional<double> leNumero(const QString& texto) {
    const QString t = texto.trimmed();
    const QString dec = QRegularExpression::escape(QString(ui::numberSeparators().decimal));
    static QString decUsado;
    static QRegularExpression re;
    // The compiled pattern is kept between calls, as this runs for every cell, and is rebuilt when
    // the decimal separator differs from the one it was built with.
    if (decUsado != dec) {
        decUsado = dec;
        // With a comma as separator, "1,5", ",5", "5," and "-2e3" match, while "1.234,5" does not.
        // The separator is escaped because a bare point would match any character.
        re = QRegularExpression(
            QStringLiteral("^[+-]?(\\d+(%1\\d*)?|%1\\d+)([eE][+-]?\\d+)?$").arg(dec));
    }
    if (!re.match(t).hasMatch())
        return std::nullopt;
    QString c = t;
    c.replace(ui::numberSeparators().decimal, QLatin1Char('.'));
    bool ok = false;
    const double v = c.toDouble(&ok);
    // A text such as "1e999" fits the pattern but overflows a double, so it is refused and stays
    // text.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<DateTime> leData(const QString& texto) {
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{1,2})/(\\d{1,2})(?:/(\\d{1,4}))?(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const auto m = re.match(texto.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int hoje = QDate::currentDate().year();
    int ano = hoje;
    // Without a year the current one is used; a year of three or four digits is taken as written.
    if (m.hasCaptured(3)) {
        ano = m.captured(3).toInt();
        if (m.captured(3).size() <= 2) {
            // Two-digit years fall within fifty years of this one.
            ano += hoje / 100 * 100;
            // If this year is 2025, "70" gives 2070, within the limit of 2075, while "80" gives
            // 2080 and drops to 1980.
            if (ano > hoje + 50)
                ano -= 100;
        }
    }
    // The text is in day, month, year order, the reverse of what QDate takes. A date such as 31/02
    // passes the pattern and is refused here.
    const QDate data(ano, m.captured(2).toInt(), m.captured(1).toInt());
    if (!data.isValid())
        return std::nullopt;
    int hh = 0, mi = 0, ss = 0;
    if (m.hasCaptured(4)) {
        hh = m.captured(4).toInt();
        mi = m.captured(5).toInt();
        ss = m.hasCaptured(6) ? m.captured(6).toInt() : 0;
        // The pattern admits any two digits, so the ranges are checked here. A bad time rejects
        // the whole text, not just its time part.
        if (hh > 23 || mi > 59 || ss > 59)
            return std::nullopt;
    }
    return DateTime::fromYmdHms(data.year(), data.month(), data.day(), hh, mi, ss);
}

} // namespace

QString textoDoCampo(const db::Field& campo) {
    if (campo.isNull())
        return QString();
    switch (campo.dataType()) {
    case db::FieldType::Float:
        return textoDoNumero(campo.asFloat());
    case db::FieldType::DateTime:
        return textoDaData(campo.asDateTime());
    default:
        break;
    }
    // A field declared as another type may still hold a floating-point or date value; it gets the
    // same format as the declared ones.
    const Variant v = campo.value();
    if (v.type() == VarType::Double || v.type() == VarType::Single)
        return textoDoNumero(v.toDouble());
    if (v.type() == VarType::Date)
        return textoDaData(v.toDateTime());
    return campo.asString();
}

ValorPlanilha leValorPlanilha(const QString& texto) {
    ValorPlanilha v;
    if (const auto n = leNumero(texto)) {
        v.tipo = ValorPlanilha::Tipo::Numero;
        v.numero = *n;
    } else if (const auto d = leData(texto)) {
        v.tipo = ValorPlanilha::Tipo::Data;
        v.data = *d;
    } else {
        // The type stays at its default, Texto, and the original text is kept with any surrounding
        // blanks, which the two readers trimmed only for themselves.
        v.texto = texto;
    }
    return v;
}

qint64 escrevePlanilhaAutomacao(db::Query& Q_Registro, const QString& caminho,
                                int NumeroTotalColunas) {
    const int colunas = NumeroTotalColunas == 0 ? Q_Registro.fieldCount() : NumeroTotalColunas;
    std::vector<db::Field*> campos;
    // One pass, front to back: the rows written are let go as it reads on.
    db::ForwardOnlyPass passagem(Q_Registro);
    Q_Registro.first();
    // The fields are fetched once, before the writer is created, so a column count that is too
    // large fails before any output is started.
    for (int k = 0; k < colunas; ++k)
        campos.push_back(&Q_Registro.field(k)); // beyond the query's fields: an error

    xlsx::WorkbookWriter planilha(caminho);
    xlsx::Sheet& folha = planilha.addSheet(QStringLiteral("Sheet1"));
    std::vector<double> larguras(std::size_t(colunas), kLarguraPadrao);

    int r = 1; // the sheet's row of the record, counted from 1 as the sheet does
    while (!Q_Registro.eof()) {
        if (r == 1) {
            // The header, only while the first record is processed.
            for (int k = 0; k < colunas; ++k) {
                const QString nome = campos[std::size_t(k)]->displayName();
                double& largura = larguras[std::size_t(k)];
                // Widths only grow. A 12-character name exceeds 8.43 and sets 15; a 14-character
                // value then changes nothing, and one of 16 sets 26.
                if (largura < nome.size())
                    largura = nome.size() + 3;
                // The header takes row index 0, so the first record, with r at 1, lands just below
                // it.
                folha.writeText(0, k, nome);
            }
        }
        for (int k = 0; k < colunas; ++k) {
            const db::Field& campo = *campos[std::size_t(k)];
            const QString texto = textoDoCampo(campo);
            if (!campo.isNull()) {
                double& largura = larguras[std::size_t(k)];
                if (largura < texto.size())
                    largura = texto.size() + 10;
            }
            const ValorPlanilha v = leValorPlanilha(texto);
            switch (v.tipo) {
            case ValorPlanilha::Tipo::Numero:
                folha.writeNumber(r, k, v.numero);
                break;
            case ValorPlanilha::Tipo::Data:
                folha.writeDateTime(r, k, v.data);
                break;
            case ValorPlanilha::Tipo::Texto:
                // Nulls and empty texts end up here and leave the cell unwritten.
                if (!v.texto.isEmpty())
                    folha.writeText(r, k, v.texto);
                break;
            }
        }
        ++r;
        Q_Registro.next();
    }
    // Applied after the loop, since any record may widen a column; columns still at the default
    // get no width of their own.
    for (int k = 0; k < colunas; ++k)
        if (larguras[std::size_t(k)] != kLarguraPadrao)
            folha.setColumnWidth(k, larguras[std::size_t(k)]);
    planilha.commit();
    // r starts at 1 and rises once per record: three records leave it at 4 and return 3, and an
    // empty query returns 0.
    return r - 1;
}

} // namespace zelto::forms
