#pragma once
// Database errors travel as exceptions carrying the server's own text
// ("ORA-01476: divisor is equal to zero"), so the suite's message routine can
// turn them into a readable sentence.
#include <QString>
#include <stdexcept>

namespace zelto::db {

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& serverText);
    const QString& text() const { return text_; }
    // The nnnnn of a leading "ORA-nnnnn:", or 0 when the text has none.
    int oraCode() const { return oraCode_; }

private:
    QString text_;
    int oraCode_ = 0;
};

// Builds "ORA-nnnnn: text" with the code zero-padded to five digits.
QString oraText(int code, const QString& text);

} // namespace zelto::db
