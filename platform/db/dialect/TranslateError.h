#pragma once
// The error every stage of the dialect throws: the parser for what it cannot
// read, an emitter for what the schema cannot give. The text is one line in
// the server's form, "ORA-nnnnn: ...".
#include <QByteArray>
#include <QString>
#include <exception>

namespace zelto::db::dialect {

class TranslateError : public std::exception {
public:
    explicit TranslateError(QString message)
        : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

} // namespace zelto::db::dialect
