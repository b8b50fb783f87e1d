#pragma once
// Reads a written workbook back through Python's openpyxl, so the tests check
// the file as another program sees it, not the writer's own idea of it.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#ifndef ZELTO_READ_WORKBOOK_PY
#error "ZELTO_READ_WORKBOOK_PY must name read_workbook.py"
#endif

namespace zelto::xlsx::test {

struct Cell {
    QString type;   // openpyxl's data type: "n" number, "s" text, "d" date-time, "f" formula
    QVariant value; // QString, double, the date-time as "YYYY-MM-DD HH:MM:SS", or "=FORMULA"
    QString format; // number format
    bool bold = false;
    int indent = 0;
    QVariant stored; // a formula's value as stored in the file
};

struct SheetContent {
    QString name;
    std::vector<std::vector<Cell>> rows;
    std::map<QString, double> widths; // column letter -> width set on the column
    QString freeze;                   // the first cell that scrolls ("A9"); empty: none
    std::map<int, int> levels;        // 1-based row -> outline level, rows above 0 only
};

struct WorkbookContent {
    bool ok = false;
    QString error; // the reader's complaint when it could not read the file
    std::vector<SheetContent> sheets;

    QStringList sheetNames() const {
        QStringList names;
        for (const auto& s : sheets)
            names << s.name;
        return names;
    }
};

// Debian's interpreter, which has python3-openpyxl; another python3 on PATH
// may not.
inline QString python() {
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

inline WorkbookContent readWorkbook(const QString& path) {
    WorkbookContent out;
    QProcess p;
    p.start(python(), {QStringLiteral(ZELTO_READ_WORKBOOK_PY), path});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        out.error = QString::fromUtf8(p.readAllStandardError());
        return out;
    }
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    for (const QJsonValue& sv : root.value(QStringLiteral("sheets")).toArray()) {
        const QJsonObject so = sv.toObject();
        SheetContent sheet;
        sheet.name = so.value(QStringLiteral("name")).toString();
        for (const QJsonValue& rv : so.value(QStringLiteral("rows")).toArray()) {
            std::vector<Cell> row;
            for (const QJsonValue& cv : rv.toArray()) {
                const QJsonObject co = cv.toObject();
                row.push_back(Cell{co.value(QStringLiteral("t")).toString(),
                                   co.value(QStringLiteral("v")).toVariant(),
                                   co.value(QStringLiteral("f")).toString(),
                                   co.value(QStringLiteral("b")).toBool(),
                                   co.value(QStringLiteral("i")).toInt(),
                                   co.value(QStringLiteral("c")).toVariant()});
            }
            sheet.rows.push_back(std::move(row));
        }
        const QJsonObject widths = so.value(QStringLiteral("widths")).toObject();
        for (auto it = widths.begin(); it != widths.end(); ++it)
            sheet.widths[it.key()] = it.value().toDouble();
        sheet.freeze = so.value(QStringLiteral("freeze")).toString();
        const QJsonObject levels = so.value(QStringLiteral("levels")).toObject();
        for (auto it = levels.begin(); it != levels.end(); ++it)
            sheet.levels[it.key().toInt()] = it.value().toInt();
        out.sheets.push_back(std::move(sheet));
    }
    out.ok = true;
    return out;
}

// The names in a folder, to show that a failed export left nothing behind.
inline QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace zelto::xlsx::test
