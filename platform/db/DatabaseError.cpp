#include "DatabaseError.h"

namespace zelto::db {

namespace {

int leadingOraCode(const QString& text) {
    if (text.size() < 9 || !text.startsWith(QLatin1String("ORA-")))
        return 0;
    int code = 0;
    for (int i = 4; i < 9; ++i) {
        if (!text[i].isDigit())
            return 0;
        code = code * 10 + text[i].digitValue();
    }
    return code;
}

} // namespace

bool breaksTextDirection(char16_t u) {
    return u == 0x2028 || u == 0x2029 || u == 0x200e || u == 0x200f ||
           (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
}

QString oneLine(const QString& text, int maxLength) {
    QString out;
    out.reserve((maxLength < 0 ? text.size() : std::min<qsizetype>(text.size(), maxLength)) + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (maxLength >= 0 && out.size() >= maxLength) {
            out += QStringLiteral("...");
            break;
        }
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == u'\n') {
            if (QStringView(text).mid(i + 1).startsWith(QLatin1String("ORA-")))
                out += c; // the next error of a server's error stack
            else
                out += QLatin1String("\\n");
        } else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if (breaksTextDirection(u))
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

DatabaseError::DatabaseError(const QString& serverText, int nativeCode)
    // Not cut: a server's own message (a routine's raise with a long text) reaches the
    // exception dialog whole, and the statement pieces that error texts quote are
    // already cut where they are written.
    : DatabaseError(oneLine(serverText, -1), leadingOraCode(serverText), nativeCode) {}

DatabaseError::DatabaseError(QString text, int oraCode, int nativeCode)
    : std::runtime_error(text.toStdString()), text_(std::move(text)), oraCode_(oraCode),
      nativeCode_(nativeCode) {}

QString oraText(int code, const QString& text) {
    return QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text);
}

} // namespace zelto::db
