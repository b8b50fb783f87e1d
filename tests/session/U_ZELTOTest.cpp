// The shared session routines, on a real suite database.
#include "SessionFixture.h"

#include "platform/db/Database.h"
#include "session/U_ZELTO.h"

#include <QBuffer>
#include <QLineEdit>
#include <QLocale>
#include <sqlite3.h>

using namespace zelto;
using namespace zelto::session;

namespace {

// Runs the shared session routines, which take no connection argument, against a database holding
// two companies. SetUp attaches the fixture's session to the Data_Base object, and the routines
// reach the server through it; some tests detach it to see which answers need the database and how
// an error comes out. Rows are prepared and checked through the same session, natively with a
// double underscore in the table name, or in the suite's SQL with a dot.
class U_ZELTOTest : public test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        database.attach(session.get());
        native(QStringLiteral("INSERT INTO zelto_fis__empresa (codigo_empresa, razao_social) VALUES"
                              " (1, 'Alfa Comércio Ltda'), (2, 'indústria de móveis ação ltda');"));
    }
    // Hides the fixture's member of the same name; the base SetUp still uses its own to create the
    // file. As a member of the derived class it is destroyed before the session it is attached to.
    db::Database database{QStringLiteral("Data_Base")};
};

TEST_F(U_ZELTOTest, LeParametrosSessaoReadsAndConsumesTheHandOverRows) {
    // The rows go in out of order, and n_value sets the order of the result. The marker is removed
    // wherever it stands, so '*BDE*SERVER*BDE* NAME' becomes SERVER NAME, and a NULL value leaves
    // "PASSWORD=". The match is case-sensitive: the lower-case row and OUTRO are neither returned
    // nor deleted, hence the count of 2.
    native(QStringLiteral("INSERT INTO zelto__zelto_session (name, c_value, n_value) VALUES"
                          " ('*BDE*DEFAULT COMPANY', '3', 2),"
                          " ('*BDE*LANGUAGE', '2', 1),"
                          " ('*BDE*SERVER*BDE* NAME', 'zelto.db', 3),"
                          " ('*BDE*PASSWORD', NULL, 4),"
                          " ('OUTRO', 'fica', 5),"
                          " ('*bde*minusculo', 'fica', 6);"));
    EXPECT_EQ(
        LeParametrosSessao(),
        QStringLiteral("LANGUAGE=2\r\nDEFAULT COMPANY=3\r\nSERVER NAME=zelto.db\r\nPASSWORD=\r\n"));
    // Only the hand-over rows are consumed.
    EXPECT_EQ(count(QStringLiteral("select count(*) from zelto.zelto_session")), 2);
    EXPECT_EQ(LeParametrosSessao(), QString());
}

TEST_F(U_ZELTOTest, NomeEmpresa) {
    // Only the unaccented letters are raised: "Comércio" becomes "COMéRCIO" and "ação" becomes
    // "AçãO".
    EXPECT_EQ(NomeEmpresa(1), QStringLiteral("ALFA COMéRCIO LTDA"));
    EXPECT_EQ(NomeEmpresa(2), QStringLiteral("INDúSTRIA DE MóVEIS AçãO LTDA"));
    EXPECT_EQ(NomeEmpresa(99), QString());
    // All companies: answered without asking the database.
    database.detach();
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-1), QStringLiteral("<Todas>"));
    // Shows that the database really is out of reach, so the two answers above cannot have come
    // from it.
    EXPECT_THROW(NomeEmpresa(1), db::DatabaseError);
}

TEST_F(U_ZELTOTest, LogotipoEmpresaGivesThePictureOrNothing) {
    // LogotipoEmpresa takes no company code and works on the session's current one, so company 1
    // is selected first, the same row that setLogo changes.
    session->execute(QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(1); END;"), {});
    EXPECT_EQ(LogotipoEmpresa(), nullptr); // no logo

    QImage logo(4, 3, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(logo.save(&buffer, "BMP"));
    auto setLogo = [&](const QByteArray& bytes) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(session->connection().handle(),
                           "UPDATE zelto_fis__empresa SET logotipo = ?1 WHERE codigo_empresa = 1",
                           -1, &s, nullptr);
        // The picture is bound as a blob because raw bytes cannot go into the statement's text;
        // SQLITE_TRANSIENT makes SQLite take its own copy.
        sqlite3_bind_blob(s, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_finalize(s);
    };
    setLogo(bmp);
    const auto picture = LogotipoEmpresa();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(4, 3));
    EXPECT_EQ(picture->pixelColor(0, 0), QColor(Qt::blue));

    setLogo(QByteArray("isto não é um bitmap"));
    EXPECT_EQ(LogotipoEmpresa(), nullptr);
    database.detach(); // a database error is swallowed as well
    EXPECT_EQ(LogotipoEmpresa(), nullptr);
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(U_ZELTOTest, SessionFacts) {
    EXPECT_EQ(UsuarioConectado(), QStringLiteral("CONTADOR"));
    session->execute(QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(3); END;"), {});
    const Variant empresa = EmpresaAtual();
    EXPECT_EQ(empresa.type(), VarType::Integer);
    EXPECT_EQ(empresa.toInt64(), 3);
    // The server's clock, even when it differs from this computer's.
    session->setClockOffset(1.0);
    const double local = DateTime::fromQDateTime(QDateTime::currentDateTime()).days();
    // The offset counts in days, so the server should be 1.0 ahead; 5.0 / 86400 allows five
    // seconds between the two clock readings.
    EXPECT_NEAR(DataHoraServidor().days() - local, 1.0, 5.0 / 86400);
}

// One value to insert and what should come of it: the single column that receives it and its text
// there, or a null column when the kind is refused, in which case stored is not read.
struct Kind {
    const char* name;
    Variant value;
    const char* column; // nullptr: refused
    QString stored;
};

TEST_F(U_ZELTOTest, InsereClausulaInChoosesTheColumnByKind) {
    // This locale writes decimals with a comma, yet 2.5 must still be stored as "2.5". The default
    // locale is process-wide, so it is put back to C at the end.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The variant's kind decides, not its value: Integer 70000 is accepted while Int64 1 is
    // refused, although both are whole numbers. Currency is given in ten-thousandths, so 19990
    // stands for 1.999.
    const Kind kinds[] = {
        {"SmallInt", Variant::fromSmallInt(-12), "numero", "-12"},
        {"Integer", Variant::fromInteger(70000), "numero", "70000"},
        {"Single", Variant::fromSingle(2.5f), "numero", "2.5"},
        {"Double", Variant::fromDouble(1234.125), "numero", "1234.125"},
        {"Currency", Variant::fromCurrency(19990), "numero", "1.999"},
        {"Byte", Variant::fromByte(200), "numero", "200"},
        {"Date", Variant(DateTime::fromYmdHms(2026, 12, 15, 10, 30, 0)), "data",
         "2026-12-15 10:30:00"},
        {"AnsiString", Variant::fromAnsiString("abc"), "caracter", "abc"},
        {"UnicodeString", Variant::fromUnicodeString(QStringLiteral("ação")), "caracter", "ação"},
        {"Empty", Variant(), nullptr, {}},
        {"Null", Variant::null(), nullptr, {}},
        {"Boolean", Variant::fromBool(true), nullptr, {}},
        {"ShortInt", Variant::fromShortInt(1), nullptr, {}},
        {"Word", Variant::fromWord(1), nullptr, {}},
        {"LongWord", Variant::fromLongWord(1), nullptr, {}},
        {"Int64", Variant::fromInt64(1), nullptr, {}},
        {"UInt64", Variant::fromUInt64(1), nullptr, {}},
        {"OleStr", Variant::fromOleStr(QStringLiteral("x")), nullptr, {}},
        {"Array", Variant::fromArray({Variant(1)}), nullptr, {}},
        {"Reference", Variant::fromReference(std::make_shared<Variant>(1)), nullptr, {}},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        // Each kind starts with no rows under key 7, which the counts of 0 and 1 below rely on.
        LimpaClausulaIn(7);
        if (!k.column) {
            try {
                InsereClausulaIn(7, k.value);
                ADD_FAILURE() << "accepted";
            } catch (const InvalidDataType& e) {
                EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
            }
            // A refusal must come before anything is written, so no empty row is left under the
            // key.
            EXPECT_EQ(
                count(QStringLiteral("select count(*) from zelto.clausula_in where chave = 7")), 0);
            continue;
        }
        InsereClausulaIn(7, k.value);
        const db::ResultSet rs = session->execute(
            QStringLiteral("select numero, data, caracter from zelto.clausula_in where chave = 7"),
            {});
        ASSERT_EQ(rs.rows.size(), 1u);
        for (int c = 0; c < 3; ++c) {
            // Exactly one of the three columns may be filled. Names are compared without regard to
            // case, so the result may report them in either form.
            const bool chosen = rs.columns[std::size_t(c)].name.compare(QLatin1String(k.column),
                                                                        Qt::CaseInsensitive) == 0;
            const Variant& v = rs.rows[0][std::size_t(c)];
            EXPECT_EQ(v.isNull(), !chosen) << rs.columns[std::size_t(c)].name.toStdString();
            if (chosen) {
                // Column 1 is the date, compared in ISO form so that its text does not depend on
                // the locale.
                EXPECT_EQ(c == 1 ? v.toDateTime().toIsoString() : v.toString(), k.stored);
            }
        }
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(U_ZELTOTest, InsereClausulaInNeverLooksForDuplicatesAndLimpaEmptiesOneKey) {
    InsereClausulaIn(1, Variant(3));
    InsereClausulaIn(1, Variant(3));
    InsereClausulaIn(2, Variant(5));
    EXPECT_EQ(count(QStringLiteral(
                  "select count(*) from zelto.clausula_in where chave = 1 and numero = 3")),
              2);
    LimpaClausulaIn(1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from zelto.clausula_in where chave = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from zelto.clausula_in where chave = 2")), 1);
}

struct PeriodCase {
    const char* name;
    double inicio, fim;
    const char* message; // nullptr: accepted
    int focus;           // 0 none, 1 start control, 2 end control
};

TEST_F(U_ZELTOTest, ValidaPeriodo) {
    const double d = DateTime::fromYmdHms(2026, 12, 15).days();
    // With both dates empty the start is reported first, and a start of 0 counts as empty too. An
    // end one day before the start sends the focus to the start control, not the end. Equal dates
    // pass, as a period of one day.
    const PeriodCase cases[] = {
        {"both empty", DateTime::kEmptyEdit, DateTime::kEmptyEdit,
         "ATENÇÃO: É necessário informar a data inicial.", 1},
        {"start zero", 0, d, "ATENÇÃO: É necessário informar a data inicial.", 1},
        {"end empty", d, DateTime::kEmptyEdit, "ATENÇÃO: É necessário informar a data final.", 2},
        {"end before start", d, d - 1,
         "ATENÇÃO: A data final deve ser maior ou igual a data inicial.", 1},
        {"equal dates", d, d, nullptr, 0},
        {"ordinary period", d - 30, d, nullptr, 0},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* inicio = new QLineEdit(&window);
        auto* fim = new QLineEdit(&window);
        auto* other = new QLineEdit(&window);
        window.show();
        // Focus begins on a third control, so an accepted period can be seen to leave it alone.
        other->setFocus();
        // The recorder lives for the whole test, so messages of the previous case would otherwise
        // be counted again.
        dialogs->clear();
        const bool ok = ValidaPeriodo(inicio, fim, DateTime(c.inicio), DateTime(c.fim));
        EXPECT_EQ(ok, c.message == nullptr);
        EXPECT_EQ(dialogs->messages,
                  c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        QWidget* expected = c.focus == 1 ? inicio : c.focus == 2 ? fim : other;
        // The window's own focus widget is asked, which does not need the window to be the active
        // one.
        EXPECT_EQ(window.focusWidget(), expected);
    }
    // Absent controls are simply not focused.
    EXPECT_FALSE(ValidaPeriodo(nullptr, nullptr, DateTime(d), DateTime(d - 1)));
}

} // namespace
