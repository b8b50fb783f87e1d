#include "Integrity.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/sqlite/SqliteStatement.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace zelto::server {

namespace {

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

} // namespace

std::optional<std::string> headerProblem(const QString& path) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt; // opening the database says what is wrong
    const qint64 size = file.size();
    if (size == 0)
        return std::nullopt;
    unsigned char h[100];
    if (size < qint64(sizeof h) ||
        file.read(reinterpret_cast<char*>(h), sizeof h) != qint64(sizeof h))
        return "the file is too short to be a database (" + std::to_string(size) + " bytes)";
    // Sixteen bytes are compared, so the literal's closing zero byte is part of the signature.
    if (std::memcmp(h, "SQLite format 3", 16) != 0)
        return std::string("the file is not a database file (its header is not there)");
    const unsigned raw = (unsigned{h[16]} << 8) | h[17];
    // The field has 16 bits, where 65536 does not fit and is stored as 1; bytes 0x10 0x00 give
    // 4096.
    const std::uint32_t pageSize = raw == 1 ? 65536u : raw;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 || h[21] != 64 ||
        h[22] != 32 || h[23] != 32)
        return std::string("the database header is damaged");
    // Until a journal left by an interrupted write is undone, the file may
    // legitimately be of another size.
    if (QFileInfo::exists(path + QStringLiteral("-journal")) ||
        QFileInfo::exists(path + QStringLiteral("-wal")))
        return std::nullopt;
    if (size % pageSize != 0)
        return "the file is not a whole number of pages (" + std::to_string(size) +
               " bytes of pages of " + std::to_string(pageSize) + "): a copy cut short?";
    // The page count in the header holds when it was written by the same
    // change as its "valid for" stamp.
    const std::uint32_t pages = bigEndian32(h + 28);
    // With pages of 4096 a count of 10 needs 40960 bytes, so a file of 32768 is reported as
    // holding 8 of 10. The product is taken in 64 bits because it can outgrow 32.
    if (pages != 0 && bigEndian32(h + 24) == bigEndian32(h + 92) &&
        static_cast<qint64>(pages) * pageSize > size)
        return "the file holds " + std::to_string(size / pageSize) + " of its " +
               std::to_string(pages) + " pages: a copy cut short?";
    return std::nullopt;
}

IntegrityReport checkIntegrity(sqlite3* db, IntegrityDepth depth, int maxProblems) {
    IntegrityReport report;
    const std::string pragma =
        std::string(depth == IntegrityDepth::Quick ? "PRAGMA quick_check("
                                                   : "PRAGMA integrity_check(") +
        std::to_string(maxProblems) + ")";
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, pragma.c_str(), -1, &s, nullptr);
    // A failed prepare skips the loop and leaves its code in rc.
    while (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        if (rc != SQLITE_ROW)
            break;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const std::string line = text ? text : "";
        if (line != "ok")
            report.problems.push_back(line);
        rc = SQLITE_OK;
    }
    // Taken before the statement is finalized, since that call can change the connection's error
    // state.
    const std::string message = sqlite3_errmsg(db);
    const int code = sqlite3_extended_errcode(db);
    const QString text = db::sqlite::oraTextFor(db, rc);
    sqlite3_finalize(s);
    // The low byte is the primary result code, so an extended code such as 517 still lands on
    // SQLITE_BUSY (5).
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw db::DatabaseError(text, code);
    default:
        // The file could not even be walked: that is the finding.
        report.problems.push_back(message);
        break;
    }
    return report;
}

} // namespace zelto::server
