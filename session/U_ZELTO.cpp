/*
 * Runs the session's small database queries, keeps the CLAUSULA_IN rows and checks date periods
 * before they are used. Each database function builds its own query on the shared connection
 * alias, so the state they share lives on the server: the current company in PKG_ZELTO, the
 * parameter rows in zelto_session and the value rows grouped by key. Values for CLAUSULA_IN go in
 * one at a time as text and are deleted together by key. Period checking is split so that the rule
 * itself runs without any window.
 */
#include "U_ZELTO.h"

#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

#include <QLocale>
#include <QWidget>

namespace zelto::session {

namespace {
// The connection every query names. A function, not a global, because the
// library's start step may run before this file's globals are built.
QString kAlias() {
    return QStringLiteral("Data_Base");
}

// Only a to z change case: accented letters stay as typed.
QString upperAscii(QString s) {
    // Works on UTF-16 units in place: "São" becomes "SãO", because ã lies outside a to z.
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return s;
}
} // namespace

// Reading consumes the parameters: the rows are deleted once the text is built, so a second call
// returns empty text unless new rows were written. A failure while reading throws before the
// delete and leaves the rows there.
QString LeParametrosSessao() {
    db::Query q(QStringLiteral("data_base"));
    q.sql() << QStringLiteral(
        "select * from zelto.zelto_session where name like '*BDE*%' order by n_value");
    q.open();
    QString result;
    for (q.first(); !q.eof(); q.next()) {
        QString name = q.fieldByName(QStringLiteral("name")).asString();
        // A row named "*BDE*MAX ROWS" with the value -1 becomes the line "MAX ROWS=-1", the same
        // NAME=value form as the connection's parameter list.
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        result += name + QLatin1Char('=') + q.fieldByName(QStringLiteral("c_value")).asString() +
                  QLatin1String("\r\n");
    }
    q.close();
    // The query object is reused, and its SQL text accumulates with <<, so the select must be
    // cleared before the delete is added.
    q.sql().clear();
    q.sql() << QStringLiteral("delete zelto.zelto_session where name like '*BDE*%'");
    q.execSQL();
    return result;
}

QString NomeEmpresa(double codigo_empresa) {
    // Zero and negative codes stand for all companies and are answered without a query; this label
    // is not upper-cased.
    if (codigo_empresa <= 0)
        return QStringLiteral("<Todas>");
    db::Query q(kAlias());
    q.sql() << QStringLiteral(
        "select RAZAO_SOCIAL NOME from ZELTO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
    q.setFloat(QStringLiteral("empresa"), codigo_empresa);
    q.open();
    return upperAscii(q.fieldByName(QStringLiteral("NOME")).asString());
}

// The company comes from the server's package state, not from an argument. No row, a null column,
// bytes that do not decode as BMP and any exception all give a null pointer, which the caller must
// test.
std::unique_ptr<QImage> LogotipoEmpresa() {
    try {
        db::Query q(kAlias());
        q.sql() << QStringLiteral("SELECT LOGOTIPO FROM ZELTO_FIS.EMPRESA")
                << QStringLiteral(" WHERE CODIGO_EMPRESA = ZELTO.PKG_ZELTO.GET_EMPRESA");
        q.open();
        if (q.eof() || q.fieldByName(QStringLiteral("LOGOTIPO")).isNull())
            return nullptr;
        auto image = std::make_unique<QImage>();
        if (!image->loadFromData(q.fieldByName(QStringLiteral("LOGOTIPO")).asBytes(), "BMP") ||
            image->isNull())
            return nullptr;
        return image;
    } catch (...) {
        return nullptr; // a missing logo never stops a report
    }
}

QString UsuarioConectado() {
    db::Query q(kAlias());
    q.sql() << QStringLiteral("select user \"USER\" from dual");
    q.open();
    return q.fieldByName(QStringLiteral("USER")).asString();
}

// Reads back the company that SET_EMPRESA stored in the package, narrowed to 32 bits.
Variant EmpresaAtual() {
    db::Query q(kAlias());
    q.sql() << QStringLiteral("select ZELTO.PKG_ZELTO.Get_Empresa EMPRESA from dual");
    q.open();
    return Variant::fromInteger(qint32(q.fieldByName(QStringLiteral("EMPRESA")).asInteger()));
}

DateTime DataHoraServidor() {
    db::Query q(kAlias());
    q.sql() << QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL");
    q.open();
    const DateTime result = q.fieldByName(QStringLiteral("Data")).asDateTime();
    q.close();
    return result;
}

// Removes every row stored under the key, whichever of the value columns it filled.
void LimpaClausulaIn(qint32 chave) {
    db::Query q(kAlias());
    q.sql() << QStringLiteral("DELETE ZELTO.CLAUSULA_IN WHERE CHAVE = :Chave");
    q.setInteger(QStringLiteral("Chave"), chave);
    q.execSQL();
}

QString textoClausulaIn(const Variant& dados) {
    QLocale locale;
    // Without this, a locale that groups digits could write 1234.5 with a thousands separator
    // inside the number.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (dados.type()) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte:
        return QString::number(dados.toInt64());
    case VarType::Single:
    case VarType::Double:
        return locale.toString(dados.toDouble(), 'g', 15);
    case VarType::Currency: {
        // Up to four decimals, as the currency holds them.
        QString s = locale.toString(double(dados.currencyTenThousandths()) / 10000.0, 'f', 4);
        const QString point = locale.decimalPoint();
        // Zeros are cut only after a decimal point was found, so 100 keeps its own. 12.5 goes from
        // "12.5000" to "12.5", and 3 from "3.0000" to "3." and then, with the point dropped, to
        // "3".
        if (s.contains(point)) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(point))
                s.chop(point.size());
        }
        return s;
    }
    case VarType::Date: {
        const QDateTime dt = dados.toDateTime().toQDateTime();
        QString s = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        // A time of exactly midnight is left out, so such a value is written as the date alone.
        if (dt.time() != QTime(0, 0))
            s += dt.time().toString(QStringLiteral(" HH:mm:ss"));
        return s;
    }
    case VarType::AnsiString:
    case VarType::UnicodeString:
        return dados.toString();
    default:
        throw InvalidDataType();
    }
}

// The value's type picks the column, while the value itself is bound as text. This switch and the
// one in textoClausulaIn accept the same types; a type added to one must be added to the other.
void InsereClausulaIn(qint32 chave, const Variant& dados) {
    QString column;
    switch (dados.type()) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Byte:
        column = QStringLiteral("NUMERO ) ");
        break;
    case VarType::Date:
        column = QStringLiteral("DATA )");
        break;
    case VarType::AnsiString:
    case VarType::UnicodeString:
        column = QStringLiteral("CARACTER ) ");
        break;
    default:
        throw InvalidDataType(); // nothing reaches the server
    }
    db::Query q(kAlias());
    q.sql() << QStringLiteral("INSERT INTO ZELTO.CLAUSULA_IN ( CHAVE , ") << column
            << QStringLiteral("VALUES ( :CHAVE , :DADOS )");
    q.setInteger(QStringLiteral("CHAVE"), chave);
    q.setText(QStringLiteral("DADOS"), textoClausulaIn(dados));
    q.execSQL();
}

// Checks run in order and the first failure wins, so with both dates missing the start date is
// reported. Equal dates pass. The flag tells the caller which field to focus: true for the end
// date.
std::optional<PeriodoRecusado> VerificaPeriodo(DateTime inicio, DateTime fim) {
    if (!inicio.isGiven())
        return PeriodoRecusado{QStringLiteral("ATENÇÃO: É necessário informar a data inicial."),
                               false};
    if (!fim.isGiven())
        return PeriodoRecusado{QStringLiteral("ATENÇÃO: É necessário informar a data final."),
                               true};
    if (fim < inicio)
        return PeriodoRecusado{
            QStringLiteral("ATENÇÃO: A data final deve ser maior ou igual a data inicial."), false};
    return std::nullopt;
}

bool ValidaPeriodo(QWidget* dataInicial, QWidget* dataFinal, DateTime inicio, DateTime fim) {
    const std::optional<PeriodoRecusado> recusa = VerificaPeriodo(inicio, fim);
    if (!recusa)
        return true;
    ui::showWarning(nullptr, recusa->mensagem);
    // Focus moves after the warning call, and a null widget just skips that step; the result is
    // still false.
    if (QWidget* focus = recusa->naDataFinal ? dataFinal : dataInicial)
        focus->setFocus();
    return false;
}

} // namespace zelto::session
