#pragma once
// What an expression of the dialect yields, as far as the emitters can tell,
// and the columns a query hands to its client. Both engines' drivers read
// them; neither engine defines them.
#include <QString>

namespace zelto::db::dialect {

enum class ValueKind { Unknown, Number, Text, Date };

struct ResultColumn {
    QString name;   // the name the client sees
    ValueKind kind; // what the expression yields, when the emitter can tell
};

} // namespace zelto::db::dialect
