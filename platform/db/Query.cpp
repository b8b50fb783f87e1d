/*
 * Turns a statement and its bound parameters into rows that can be walked, read by field and
 * edited locally. open() takes a cursor from the connection, fetchUpTo() pulls its rows into
 * rows_, and the navigation methods move current_, the index that Field reads go through by way of
 * cell(). Indices count from the first row of the result, while rows_ begins at dropped_, so
 * heldRow() translates between the two. Navigation posts a pending edit before it moves, and a row
 * that was let go is reached again through runAgain().
 */
#include "Query.h"

#include "Database.h"
#include "DatabaseError.h"
#include "platform/core/Decimal.h"

#include <cmath>
#include <limits>

namespace zelto::db {

namespace {
constexpr std::size_t kFirstBatch = 50;
constexpr std::size_t kNextBatch = 50;

// cell() and valueAt() hand this out by reference, so it has to outlive the call; hence the
// static.
const Variant& nullValue() {
    static const Variant n = Variant::null();
    return n;
}

// The three values go in with one arg() call, so a "%2" inside the text itself is not taken for a
// place to fill. The exception is a plain std::runtime_error, which a handler for DatabaseError
// does not catch.
[[noreturn]] void conversionError(const QString& text, const QString& field, const char* kind) {
    throw std::runtime_error(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                                 .arg(text, QLatin1String(kind), field)
                                 .toStdString());
}
} // namespace

// ---- Field ----

Field::Field(Query* q, int index, QString name, FieldType type)
    : query_(q), index_(index), name_(name), displayName_(std::move(name)), type_(type) {}

Variant Field::value() const {
    return query_->cell(index_);
}
bool Field::isNull() const {
    return value().isNull();
}

QString Field::asString() const {
    const Variant v = value();
    if (v.type() == VarType::Double || v.type() == VarType::Single)
        return formatShortest(v.toDouble());
    return v.toString();
}

double Field::asFloat() const {
    const Variant v = value();
    if (v.isNull())
        return 0.0;
    if (v.isText()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            conversionError(v.toString(), name_, "floating point");
        return d;
    }
    return v.toDouble();
}

Decimal Field::asDecimal() const {
    const Variant v = value();
    if (v.isNull() || v.isEmpty())
        return Decimal();
    // Null and Empty are answered above, so nullopt here means text that is no number or a kind
    // without a decimal value, such as a date.
    const std::optional<Decimal> d = v.toDecimal();
    if (!d)
        conversionError(v.toString(), name_, "floating point");
    return *d;
}

qint64 Field::asInteger() const {
    const Variant v = value();
    if (v.isNull())
        return 0;
    if (v.isText()) {
        bool ok = false;
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            conversionError(v.toString(), name_, "integer");
        return i;
    }
    // A Double rounds half away from zero (2.5 gives 3, -2.5 gives -3); numbers that go on to
    // toInt64() lose their fraction instead.
    if (v.type() == VarType::Double)
        return qint64(std::llround(v.toDouble()));
    return v.toInt64();
}

DateTime Field::asDateTime() const {
    const Variant v = value();
    if (v.isNull())
        return DateTime();
    if (v.isText()) {
        auto dt = DateTime::fromIsoString(v.toString());
        if (!dt)
            conversionError(v.toString(), name_, "date-time");
        return *dt;
    }
    return DateTime(v.toDouble());
}

QByteArray Field::asBytes() const {
    return value().toByteArray();
}

// Writes into the copy that edit() made; the row in rows_ keeps its old value until post(), so
// cancel() only has to discard the copy. The value is stored as given, without conversion to the
// field's type.
void Field::setValue(const Variant& v) {
    if (!query_->editRow_)
        throw std::runtime_error(
            QStringLiteral("Dataset not in edit mode (field '%1')").arg(name_).toStdString());
    (*query_->editRow_)[std::size_t(index_)] = v;
}

// ---- Query ----

Query::Query(const QString& databaseName) : databaseName_(databaseName) {}

// Goes through the pointer kept by open() rather than a new lookup, since databaseName_ may have
// been changed while the query was open.
Query::~Query() {
    if (registeredWith_)
        registeredWith_->unregisterQuery(this);
}

Database& Query::database() const {
    Database* db = Database::find(databaseName_);
    if (!db)
        throw DatabaseError(QStringLiteral("Unknown database: %1").arg(databaseName_));
    return *db;
}

// ":Id" and "ID" name the same parameter: one leading colon is cut and case is ignored. Setting it
// again replaces type and value in place.
void Query::setParam(const QString& name, ParamType type, Variant v) {
    QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    for (Param& p : params_) {
        if (p.name.compare(key, Qt::CaseInsensitive) == 0) {
            p.type = type;
            p.value = std::move(v);
            return;
        }
    }
    params_.push_back(Param{key, type, std::move(v)});
}

void Query::setInteger(const QString& n, qint64 v) {
    setParam(n, ParamType::Integer, Variant::fromInt64(v));
}
void Query::setFloat(const QString& n, double v) {
    setParam(n, ParamType::Float, Variant(v));
}
void Query::setDateTime(const QString& n, DateTime v) {
    setParam(n, ParamType::DateTime, Variant(v));
}
void Query::setText(const QString& n, const QString& v) {
    setParam(n, ParamType::Text, Variant(v));
}
void Query::setNull(const QString& n, ParamType type) {
    setParam(n, type, Variant::null());
}

void Query::open() {
    if (active_)
        return;
    Database& db = database();
    QString text = sqlText();
    // The cursor is opened and its columns are checked before a member changes, so a failure up to
    // here leaves the query as it was.
    std::unique_ptr<Cursor> cursor = db.connection().openCursor(text, params_);
    const std::vector<Column>& columns = cursor->columns();
    if (columns.empty())
        throw DatabaseError(QStringLiteral("Statement returned no result set"));
    fields_.clear();
    fields_.reserve(columns.size());
    unsettledTypes_ = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        fields_.push_back(Field(this, int(i), columns[i].name, columns[i].type));
        if (columns[i].type == FieldType::Unknown)
            ++unsettledTypes_;
    }
    rows_.clear();
    dropped_ = 0;
    cursor_ = std::move(cursor);
    openedSql_ = std::move(text);
    // A copy, so that setting a parameter while the query is open does not change what runAgain()
    // fetches.
    openedParams_ = params_;
    // A first batch, so that a small result is read whole and leaves no
    // statement open on the server.
    try {
        // With 49 rows the fiftieth fetch meets the end and releases the cursor; with 50 the
        // cursor stays until a later read finds nothing more.
        fetchUpTo(kFirstBatch);
    } catch (...) {
        close();
        throw;
    }
    rowsAffected_ = 0;
    active_ = true;
    db.registerQuery(this);
    registeredWith_ = &db;
    first();
}

// Destroys the Field objects, so pointers and references from field() or findField() must not be
// used afterwards. The statement and its parameters stay for the next open().
void Query::close() {
    if (registeredWith_) {
        registeredWith_->unregisterQuery(this);
        registeredWith_ = nullptr;
    }
    active_ = false;
    cursor_.reset();
    fields_.clear();
    rows_.clear();
    dropped_ = 0;
    openedParams_.clear();
    editRow_.reset();
    current_ = -1;
    eof_ = bof_ = true;
}

// Closing comes first, so the old rows are gone even when the statement fails; rowsAffected_ then
// keeps its earlier value.
void Query::execSQL() {
    close();
    ResultSet rs = database().connection().execute(sqlText(), params_);
    rowsAffected_ = rs.rowsAffected;
}

Field& Query::field(int index) {
    if (index < 0 || index >= fieldCount())
        throw std::out_of_range(
            QStringLiteral("Field index out of range: %1").arg(index).toStdString());
    return fields_[std::size_t(index)];
}

Field* Query::findField(const QString& name) {
    for (Field& f : fields_)
        if (f.name_.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

Field& Query::fieldByName(const QString& name) {
    if (Field* f = findField(name))
        return *f;
    throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

const Variant& Query::cell(int col) const {
    if (editRow_)
        return (*editRow_)[std::size_t(col)];
    // On an empty result current_ is -1 and dropped_ is 0, so this test also covers that case.
    if (current_ < int(dropped_) || current_ >= fetchedCount())
        return nullValue();
    return heldRow(current_)[std::size_t(col)];
}

// Works on a Column copy of the fields and writes the types back into the same Field objects, so
// pointers to them stay valid. The recount lets fetchUpTo() skip this step once no type is
// Unknown.
void Query::settleTypes(const Row& row) const {
    std::vector<Column> columns;
    columns.reserve(fields_.size());
    for (const Field& f : fields_)
        columns.push_back(Column{f.name_, f.type_});
    settleColumnTypes(columns, row);
    unsettledTypes_ = 0;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        fields_[i].type_ = columns[i].type;
        if (columns[i].type == FieldType::Unknown)
            ++unsettledTypes_;
    }
}

void Query::dropPassed() const {
    if (current_ <= int(dropped_))
        return;
    // The current row itself stays, as cell() and post() still need it. With current_ 49 and
    // dropped_ 0, rows 0 to 48 go, dropped_ becomes 49 and row 49 moves to the front of rows_.
    const std::size_t passed = std::size_t(current_) - dropped_;
    rows_.erase(rows_.begin(), rows_.begin() + std::ptrdiff_t(passed));
    dropped_ += passed;
}

// count is measured from the start of the result and includes rows already let go. Dropping
// happens once per call, before reading, so one large request still holds all the rows it reads.
void Query::fetchUpTo(std::size_t count) const {
    if (forwardOnly_ && cursor_ && dropped_ + rows_.size() < count)
        dropPassed();
    while (cursor_ && dropped_ + rows_.size() < count) {
        Row row;
        bool more = false;
        try {
            more = cursor_->fetch(row);
        } catch (...) {
            cursor_.reset(); // the rows read so far stay; the statement is done
            throw;
        }
        if (!more) {
            cursor_.reset();
            break;
        }
        // Has to come before the push_back, which moves the row's contents away.
        if (unsettledTypes_ > 0)
            settleTypes(row);
        rows_.push_back(std::move(row));
    }
}

int Query::fetchMore(int count) {
    const int before = fetchedCount();
    if (count > 0)
        fetchUpTo(std::size_t(before) + std::size_t(count));
    return fetchedCount() - before;
}

int Query::recordCount() const {
    fetchUpTo(std::numeric_limits<std::size_t>::max());
    return fetchedCount();
}

const Variant& Query::valueAt(int row, int col) const {
    if (col < 0 || col >= fieldCount() || row < int(dropped_) || row >= fetchedCount())
        return nullValue();
    if (editRow_ && row == current_)
        return (*editRow_)[std::size_t(col)];
    return heldRow(row)[std::size_t(col)];
}

// Empties the position and rows before the statement is sent, so a failure leaves no index
// pointing at a missing row. With current_ at -1 the fetches that follow drop nothing; the caller
// then sets current_ and the flags.
void Query::runAgain() {
    std::unique_ptr<Cursor> cursor;
    cursor_.reset();
    rows_.clear();
    dropped_ = 0;
    current_ = -1;
    eof_ = bof_ = true;
    cursor = database().connection().openCursor(openedSql_, openedParams_);
    // cell() indexes a row by field position without checking its width, so the column count must
    // still match fields_.
    if (cursor->columns().size() != fields_.size())
        throw DatabaseError(QStringLiteral("The statement no longer returns the same fields"));
    cursor_ = std::move(cursor);
    fetchUpTo(kFirstBatch);
}

void Query::first() {
    post();
    if (dropped_ > 0)
        runAgain();
    current_ = rows_.empty() ? -1 : 0;
    eof_ = rows_.empty();
    bof_ = true;
}

void Query::next() {
    post();
    // On row index 49 of 50 read, this asks for 49 + 1 + 50 = 100 rows. At the end of the result
    // current_ stays on the last row and just eof_ is set.
    if (current_ + 1 >= fetchedCount())
        fetchUpTo(std::size_t(current_ + 1) + kNextBatch);
    if (current_ + 1 < fetchedCount()) {
        ++current_;
        bof_ = false;
    } else {
        eof_ = true;
    }
}

void Query::prior() {
    post();
    if (current_ > 0) {
        const int target = current_ - 1;
        if (target < int(dropped_)) {
            runAgain();
            fetchUpTo(std::size_t(target) + 1);
            if (target >= fetchedCount()) // the rows changed in between
                throw std::out_of_range("Record number out of range");
        }
        current_ = target;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

void Query::last() {
    post();
    if (forwardOnly_) {
        // batch by batch, so that only the last rows stay
        while (cursor_) {
            // Moving current_ up before each read is what lets dropPassed() release the batch
            // before. With 120 rows, the reads start from rows 49 and 99, and rows 99 to 119 are
            // left.
            current_ = fetchedCount() - 1;
            fetchUpTo(std::size_t(fetchedCount()) + kNextBatch);
        }
    } else {
        fetchUpTo(std::numeric_limits<std::size_t>::max());
    }
    current_ = fetchedCount() - 1;
    eof_ = true;
    bof_ = fetchedCount() == 0;
}

bool Query::eof() const {
    return eof_;
}

void Query::moveTo(int recNo) {
    post();
    // With dropped_ 49, record 50 (index 49) is still held, while record 49 (index 48) needs the
    // statement run again.
    if (recNo > 0 && recNo - 1 < int(dropped_))
        runAgain();
    if (recNo > 0)
        fetchUpTo(std::size_t(recNo));
    if (recNo < 1 || recNo > fetchedCount())
        throw std::out_of_range("Record number out of range");
    current_ = recNo - 1;
    eof_ = bof_ = false;
}

void Query::edit() {
    if (!active_ || current_ < 0)
        throw std::runtime_error("Cannot edit: dataset is closed or empty");
    // A second edit() keeps the pending changes instead of copying the stored row over them.
    if (!editRow_)
        editRow_ = heldRow(current_);
}

// Must run while current_ still points at the edited row, which is why the navigation methods call
// it first. Without a pending edit it does nothing.
void Query::post() {
    if (editRow_) {
        heldRow(current_) = std::move(*editRow_);
        editRow_.reset();
    }
}

void Query::cancel() {
    editRow_.reset();
}

} // namespace zelto::db
