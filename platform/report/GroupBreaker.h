#pragma once
// Decides where nested groups break: a group breaks whenever its break value
// differs from the previous row's (so a value that comes back later opens a new
// group), and a break of an outer group breaks every group inside it.
#include <QVariant>
#include <vector>

namespace zelto::report {

// Equal for breaking: two nulls are equal; numbers compare by value (1 == 1.0);
// anything else compares by its text.
bool sameBreakValue(const QVariant& a, const QVariant& b);

class GroupBreaker {
public:
    explicit GroupBreaker(int levels = 0) : levels_(levels) {}

    int levels() const { return levels_; }
    // Feeds the next row's break values (outer group first). Returns the
    // outermost level that breaks, 0 on the first row, levels() when none does.
    int feed(const std::vector<QVariant>& keys);
    void reset() {
        previous_.clear();
        started_ = false;
    }

private:
    int levels_;
    bool started_ = false;
    std::vector<QVariant> previous_;
};

} // namespace zelto::report
