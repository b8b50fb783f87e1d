#pragma once
// Database errors travel as exceptions carrying the server's own text
// ("ORA-01476: divisor is equal to zero"), so the suite's message routine can
// turn them into a readable sentence.
#include <QString>
#include <stdexcept>

namespace zelto::db {

class DatabaseError : public std::runtime_error {
public:
    // The text goes through oneLine(): no raw control characters, no
    // unbounded length.
    explicit DatabaseError(const QString& serverText, int nativeCode = 0);
    const QString& text() const { return text_; }
    // The nnnnn of a leading "ORA-nnnnn:", or 0 when the text has none.
    int oraCode() const { return oraCode_; }
    // The engine's own (extended) result code when the engine raised it, else 0.
    int nativeCode() const { return nativeCode_; }

private:
    DatabaseError(QString text, int oraCode, int nativeCode);
    QString text_;
    int oraCode_ = 0;
    int nativeCode_ = 0;
};

// Builds "ORA-nnnnn: text" with the code zero-padded to five digits.
QString oraText(int code, const QString& text);

// Line and paragraph separators and the marks that turn the direction of the
// text around (U+2028, U+2029, U+200E/F, U+202A-U+202E, U+2066-U+2069): a
// message shows them escaped ("\u202e"), so that a name can neither break a
// message line nor make it read backwards.
bool breaksTextDirection(char16_t u);

// A text fit for a message: control characters escaped ("\n", "\x1b"), cut
// after maxLength characters (never when maxLength is negative). A line break before "ORA-" stays:
// it separates the errors of a server's error stack.
QString oneLine(const QString& text, int maxLength = 1000);

} // namespace zelto::db
