// The statement edits that the lookup dialogs share, without any window.
#include "LookupFixture.h"

#include "lookup/PesquisaCore.h"

#include "platform/db/Query.h"

using namespace zelto;
using namespace zelto::lookup;

namespace {

// Predicado trims the word, doubles its quotes and places the wildcards the operator asks for. An
// operator that is not one of the known words is written out as it stands, followed by the plain
// literal. Each result ends in one space, which the checks on the filter line below rely on.
TEST(PesquisaCore, PredicadoKeepsTheValueInsideOneLiteral) {
    struct Case {
        const char* op;
        QString value;
        const char* predicate;
    };
    // D'Ávila becomes 'D''Ávila', so its quote cannot end the literal. The user's own % and _ are
    // not escaped: "10%_" stays a pattern inside LIKE. An empty word gives '%%', which matches
    // each name that is not NULL.
    const Case cases[] = {
        {"Contendo", QStringLiteral("abc"), "LIKE '%abc%' "},
        {"Iniciado", QStringLiteral("  abc\t"), "LIKE 'abc%' "},
        {"Finalizado", QStringLiteral("abc"), "LIKE '%abc' "},
        {"=", QStringLiteral("D'Ávila"), "= 'D''Ávila' "},
        {"<>", QString(), "<> '' "},
        {"Contendo", QString(), "LIKE '%%' "},
        {"contendo", QStringLiteral("x"), "contendo 'x' "}, // the words are matched exactly
        {"Iniciado", QStringLiteral("10%_"), "LIKE '10%_%' "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Predicado(QString::fromUtf8(c.op), c.value), QString::fromUtf8(c.predicate))
            << c.op << " " << c.value.toStdString();
}

// The word and the column must be converted alike, or the comparison would miss rows: with
// Maiuscula "ação" becomes "AÇÃO" and the column is wrapped in Upper(). Identico leaves the word
// unchanged.
TEST(PesquisaCore, CaseOptionsConvertTheWholeWordAsTheDatabaseDoes) {
    EXPECT_EQ(caseWord(QStringLiteral("ação"), CaseOption::Maiuscula), QStringLiteral("AÇÃO"));
    EXPECT_EQ(caseWord(QStringLiteral("AÇÃO"), CaseOption::Minuscula), QStringLiteral("ação"));
    EXPECT_EQ(caseWord(QStringLiteral("AçãO"), CaseOption::Identico), QStringLiteral("AçãO"));
    EXPECT_EQ(filterLine(QStringLiteral("Nome"), QStringLiteral("Contendo"), QStringLiteral("ação"),
                         CaseOption::Maiuscula),
              QStringLiteral("WHERE Upper(\"Nome\") LIKE '%AÇÃO%' "));
    // A double quote in a column name is doubled, so it stays inside the quoted identifier.
    EXPECT_EQ(filterLine(QStringLiteral("a\"b"), QStringLiteral("="), QStringLiteral("X"),
                         CaseOption::Minuscula),
              QStringLiteral("WHERE Lower(\"a\"\"b\") = 'x' "));
}

TEST(PesquisaCore, SearchAndSortEditsKeepEachOther) {
    // The caller's statement becomes a subquery, followed by the two markers that later edits look
    // for. The sort column is trimmed and quoted, which makes six lines.
    const QStringList opened = buildStatement(
        layoutPesquisaGlobal5(), QStringLiteral("select 1 from dual"), QStringLiteral("  Código "));
    EXPECT_EQ(opened, (QStringList{"SELECT * FROM (", "select 1 from dual", ")", kWhereMarker,
                                   kOrderByMarker, "ORDER BY \"Código\""}));

    QStringList lines = opened;
    // The first filter inserts a line after the WHERE marker and the second replaces it. Were it
    // added instead, the statement would hold two WHERE lines.
    applyFilter(lines, QStringLiteral("WHERE a"));
    applyFilter(lines, QStringLiteral("WHERE b"));
    EXPECT_EQ(lines, (QStringList{"SELECT * FROM (", "select 1 from dual", ")", kWhereMarker,
                                  "WHERE b", kOrderByMarker, "ORDER BY \"Código\""}));
    // Sorting replaces the line after the ORDER BY marker in the same way and leaves the filter
    // alone.
    applySort(lines, QStringLiteral("Nome"));
    applySort(lines, QStringLiteral("X\"Y"));
    EXPECT_EQ(lines, (QStringList{"SELECT * FROM (", "select 1 from dual", ")", kWhereMarker,
                                  "WHERE b", kOrderByMarker, "ORDER BY \"X\"\"Y\""}));
    applyFilter(lines, QStringLiteral("WHERE c"));
    EXPECT_EQ(lines.mid(3),
              (QStringList{kWhereMarker, "WHERE c", kOrderByMarker, "ORDER BY \"X\"\"Y\""}));

    // The second generation never sorts at open; the report's layout frames differently.
    EXPECT_EQ(
        buildStatement(layoutPesquisaGlobal2(), QStringLiteral("s"), QStringLiteral("c")).size(),
        5);
    // With no sort column given, the ORDER BY marker ends the statement and waits for applySort().
    EXPECT_EQ(buildStatement(layoutPesquisaGlobal5Report(), QStringLiteral("s")),
              (QStringList{"SELECT T.*  FROM (", "s", ") T ", kWhereMarker, kOrderByMarker}));
}

TEST(PesquisaCore, TheLastMarkerCountsAndTheDialogsOwnLinesNever) {
    // The caller's statement may carry the markers itself: the dialog's own come last.
    QStringList lines = buildStatement(
        layoutPesquisaGlobal5(),
        QStringLiteral(
            "select * from t /* Clausula WHERE */ where 1 = 1\n/* Clausula ORDER BY */"));
    // The filter's literal now holds both marker texts. An edit that searched for them anywhere in
    // a line would take this line, or the caller's, for the real marker.
    applyFilter(lines, filterLine(QStringLiteral("NOME"), QStringLiteral("Contendo"),
                                  kWhereMarker + QStringLiteral(" ") + kOrderByMarker,
                                  CaseOption::Identico));
    applySort(lines, QStringLiteral("NOME"));
    applyFilter(lines, QStringLiteral("WHERE x"));
    applySort(lines, QStringLiteral("NOME"));
    // Three lines of frame, two markers, one filter and one sort make seven. The caller's text
    // counts as one line even though it contains a line break.
    EXPECT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.mid(3),
              (QStringList{kWhereMarker, "WHERE x", kOrderByMarker, "ORDER BY \"NOME\""}));
    // The row count alone decides: none keeps the dialog open and empty, one confirms, and more
    // than one stays on the first row.
    EXPECT_EQ(afterSearch(0), AfterSearch::StayEmpty);
    EXPECT_EQ(afterSearch(1), AfterSearch::Confirm);
    EXPECT_EQ(afterSearch(2), AfterSearch::StayOnFirst);
}

class HostileWords : public lookup::test::LookupFixture {};

// Whatever the user types, the statement parses and only the literal changes.
TEST_F(HostileWords, OnlyTheLiteralChanges) {
    const QString sql = QStringLiteral("select codigo, nome from zelto_mat.almoxarifado");
    // Built once with a harmless word. Index 4 is the filter line; the frame (0 to 2), the markers
    // (3 and 5) and the sort (6) must equal this list for each word tried.
    const QStringList reference = [&] {
        QStringList l = buildStatement(layoutPesquisaGlobal5(), sql, QStringLiteral("CODIGO"));
        applyFilter(l, filterLine(QStringLiteral("NOME"), QStringLiteral("Contendo"),
                                  QStringLiteral("plain"), CaseOption::Identico));
        return l;
    }();
    // The words try to end the literal, open or close a comment, break the line, carry a NUL or
    // imitate a marker. The two long ones test size: 10000 quotes become 20000 once doubled.
    const QString words[] = {
        QStringLiteral("'"),
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("'||(select user from dual)||'"),
        QStringLiteral("x' -- "),
        QStringLiteral("/* x"),
        QStringLiteral("*/ ) union select 1, 2 from dual --"),
        QStringLiteral("linha 1\nlinha 2\r\n'"),
        QStringLiteral("a") + QChar(0) + QStringLiteral("'b"),
        QStringLiteral("\""),
        kWhereMarker,
        kOrderByMarker,
        QString(10000, QLatin1Char('\'')),
        QString(10000, QLatin1Char('x')),
        QStringLiteral("D'Ávila"),
    };
    for (const QString& word : words) {
        for (const char* op : {"Contendo", "=", "Iniciado", "<>"}) {
            for (CaseOption option :
                 {CaseOption::Maiuscula, CaseOption::Minuscula, CaseOption::Identico}) {
                QStringList lines =
                    buildStatement(layoutPesquisaGlobal5(), sql, QStringLiteral("CODIGO"));
                // An earlier filter is already in place, so the real one has to replace it, as in
                // a second search.
                applyFilter(lines, QStringLiteral("WHERE old"));
                applyFilter(
                    lines, filterLine(QStringLiteral("NOME"), QString::fromUtf8(op), word, option));
                // This stops the test before the loop could index past the end of either list.
                ASSERT_EQ(lines.size(), reference.size());
                for (int i = 0; i < lines.size(); ++i) {
                    if (i != 4) {
                        EXPECT_EQ(lines[i], reference[i]);
                    }
                }
                // The filter line is the column expression, one literal and nothing else.
                const QString f = lines[4];
                const QString head = QStringLiteral("WHERE ") +
                                     caseColumn(QStringLiteral("NOME"), option) + QLatin1Char(' ');
                ASSERT_TRUE(f.startsWith(head));
                // The column name is in double quotes, so the first single quote is the one that
                // opens the literal.
                const qsizetype open = f.indexOf(QLatin1Char('\''));
                ASSERT_GT(open, 0);
                ASSERT_TRUE(f.endsWith(QLatin1String("' ")));
                // The three characters taken off are the opening quote, the closing quote and the
                // final space. For 'x' with its space, four characters remain from the opening
                // quote on, so the body has length 1.
                const QString body = f.mid(open + 1, f.size() - open - 3);
                EXPECT_FALSE(body.contains(QChar(0)));
                // Quotes belonging to the word stand in pairs. With the pairs removed, a quote
                // still left would have ended the literal early: D''Ávila leaves none.
                EXPECT_FALSE(QString(body).remove(QLatin1String("''")).contains(QLatin1Char('\'')))
                    << word.left(40).toStdString();

                db::Query q;
                q.sql() = lines;
                // Running the statement shows that the database parses it too, which the text
                // checks alone cannot prove.
                ASSERT_NO_THROW(q.open()) << word.left(40).toStdString() << " " << op;
                // Only "Loja D'Ávila" carries a quote: those words find it.
                const bool quoteOfAFixtureRow =
                    word == QStringLiteral("D'Ávila") || word == QStringLiteral("'");
                if (quoteOfAFixtureRow && QString::fromUtf8(op) == QLatin1String("Contendo")) {
                    EXPECT_EQ(q.recordCount(), 1);
                } else if (QString::fromUtf8(op) != QLatin1String("<>")) {
                    // No name equals or starts with one of these words, and none contains one
                    // apart from the two handled above. The count for <> is not checked, since
                    // that operator keeps the names that differ.
                    EXPECT_EQ(q.recordCount(), 0) << word.left(40).toStdString() << " " << op;
                }
            }
        }
    }
}

} // namespace
