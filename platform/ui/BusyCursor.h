#pragma once
// The busy mouse pointer for the length of a long operation; restored also
// when the operation fails.
#include <QApplication>
#include <QCursor>

namespace zelto::ui {

class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace zelto::ui
