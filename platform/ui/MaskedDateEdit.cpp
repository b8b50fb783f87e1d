/*
 * Reads and writes a calendar day through a masked line edit. Emptiness, validity and value are
 * worked out from the current text at each call, so no second copy of the date has to be kept in
 * step.
 */
#include "MaskedDateEdit.h"

#include <QDate>

namespace zelto::ui {

namespace {
const QString kFormat = QStringLiteral("dd/MM/yyyy");

QString digitsOf(const QString& text) {
    QString d;
    for (const QChar c : text)
        if (c.isDigit())
            d += c;
    return d;
}
} // namespace

InvalidDate::InvalidDate(const QString& text)
    : std::runtime_error(QStringLiteral("'%1' não é uma data válida.").arg(text).toStdString()) {}

MaskedDateEdit::MaskedDateEdit(QWidget* parent) : QLineEdit(parent) {
    setInputMask(QStringLiteral("99/99/9999;_"));
    // textChanged also fires for setText() and clear(), so setDate() refreshes the colour too.
    connect(this, &QLineEdit::textChanged, this, &MaskedDateEdit::showValidity);
}

bool MaskedDateEdit::isEmpty() const {
    // With nothing typed the mask still leaves its two slashes in text(), so digits are counted
    // instead. A lone 3 gives "3//", which is neither empty nor a date.
    return digitsOf(text()).isEmpty();
}

bool MaskedDateEdit::isValidText() const {
    return isEmpty() || QDate::fromString(text(), kFormat).isValid();
}

DateTime MaskedDateEdit::date() const {
    if (isEmpty())
        return DateTime(DateTime::kEmptyEdit);
    const QDate d = QDate::fromString(text(), kFormat);
    if (!d.isValid())
        throw InvalidDate(text());
    return DateTime::fromDate(d);
}

void MaskedDateEdit::setDate(DateTime date) {
    if (!date.isGiven())
        clear();
    else
        setText(date.date().toString(kFormat));
}

void MaskedDateEdit::showValidity() {
    // Red while the text is complete but no calendar day, or half typed.
    QPalette p = palette();
    p.setColor(QPalette::Text, isValidText() ? QColor(Qt::black) : QColor(200, 0, 0));
    setPalette(p);
}

} // namespace zelto::ui
