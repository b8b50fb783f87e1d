// The exception dialog as the user meets it: an error of a screen's action,
// the server's readable message, the copied technical information, errors in a
// row or while the dialog is up, and the server failing to translate.
#include "ErrosFixture.h"

#include "platform/db/Query.h"
#include "platform/ui/Abort.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using namespace zelto;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Control characters and bytes that are no UTF-8.
constexpr char kRawBytes[] = "falha\x01\x1b[0m\x7f bytes \xff\xfe fim";

// The clipboard is emptied first, so a copy action that does nothing yields an empty string and
// not the text of an earlier copy.
QString copied(errors::TF_Erro& dialog) {
    QGuiApplication::clipboard()->clear();
    dialog.Copiarinformaestcnicas1->trigger();
    return QGuiApplication::clipboard()->text();
}

// Builds the expected clipboard text: a heading and the shown message, a blank line, then a
// heading and the technical message, closed by a line end. Both headings stay even when the texts
// are empty.
QString clipboardOf(const QString& shown, const QString& technical) {
    return QStringLiteral("****** Mensagem Exibida ******") + kCrLf + shown + kCrLf + kCrLf +
           QStringLiteral("****** Mensagem Técnica ******") + kCrLf + technical + kCrLf;
}

// The tests read two records: shown holds what the error dialog displayed, and screen->messages
// holds the plain message boxes. Checking both tells which of the two an error reached.
class ErroTest : public test::ErrosFixture {};

TEST_F(ErroTest, ADatabaseErrorOfAScreensActionShowsTheServersMessage) {
    // A button of some screen whose action runs a statement that fails.
    QPushButton button(QStringLiteral("Calcular"));
    // The action runs inside ui::guarded because Qt does not support exceptions that leave a slot.
    // The guard catches the database error and passes it on to the dialog.
    QObject::connect(&button, &QPushButton::clicked, [] {
        ui::guarded([] {
            db::Query q;
            q.sql() << QStringLiteral("select 1 / 0 valor from dual");
            q.open();
        });
    });
    QTest::mouseClick(&button, Qt::LeftButton);

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].window, QStringLiteral("F_Erro"));
    EXPECT_EQ(shown[0].message, QStringLiteral("Divisão por zero."));
    // The dialog keeps two texts: the translated one for the user and the raw server error for
    // support.
    EXPECT_TRUE(dialog().mensagemTecnica().startsWith(QStringLiteral("ORA-01476")))
        << dialog().mensagemTecnica().toStdString();
    EXPECT_TRUE(screen->messages.isEmpty());
    EXPECT_EQ(dialog().memoMensagem->toPlainText(), QStringLiteral("Divisão por zero."));
}

TEST_F(ErroTest, CopyingGivesTheFiveItemsWithCrLf) {
    // The server gives back an unknown text as it is: two lines.
    raise(std::runtime_error("Primeira linha\nSegunda linha"));
    ASSERT_EQ(shown.size(), 1u);
    // Line ends are normalised to CRLF in the shown message only. The technical text keeps its
    // single LF, as the clipboard check below expects.
    EXPECT_EQ(shown[0].message, QStringLiteral("Primeira linha\r\nSegunda linha"));
    EXPECT_EQ(copied(dialog()), clipboardOf(QStringLiteral("Primeira linha\r\nSegunda linha"),
                                            QStringLiteral("Primeira linha\nSegunda linha")));
}

// Both errors go through the same dialog object, so the second has to replace the shown text as
// well as the technical one. The copied text is compared whole, which would reveal a remnant of
// the first.
TEST_F(ErroTest, TwoErrorsInARowNeverMix) {
    raise(db::DatabaseError(QStringLiteral("ORA-01476: divisor is equal to zero")));
    raise(db::DatabaseError(
        QStringLiteral("ORA-00001: unique constraint (ZELTO_FIN.PK_TITULO) violated")));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].message, QStringLiteral("Divisão por zero."));
    EXPECT_EQ(shown[1].message, QStringLiteral("Registro já cadastrado."));
    const QString clip = copied(dialog());
    EXPECT_EQ(clip, clipboardOf(QStringLiteral("Registro já cadastrado."),
                                QStringLiteral("ORA-00001: unique constraint "
                                               "(ZELTO_FIN.PK_TITULO) violated")));
    EXPECT_FALSE(clip.contains(QStringLiteral("01476")));
    EXPECT_FALSE(clip.contains(QStringLiteral("Divisão")));
}

TEST_F(ErroTest, ANullAnswerShowsAnEmptyMessageNotThePreviousOne) {
    // Leaves a message in the dialog, so that text surviving the empty answer would be noticed.
    raise(db::DatabaseError(QStringLiteral("ORA-01476: divisor is equal to zero")));
    // An empty text: the server's routine answers NULL.
    raise(std::runtime_error(""));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].message, QString());
    EXPECT_EQ(dialog().memoMensagem->toPlainText(), QString());
    EXPECT_EQ(copied(dialog()), clipboardOf(QString(), QString()));
}

// Each case throws from a callback run by ui::guarded, so types that do not derive from
// std::exception, such as the int 42, take the same path as the others.
TEST_F(ErroTest, ErrorsOfEveryKindReachTheDialogAndNoneCrashes) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        QString shown;
        QString technical;
    };
    // The prefix has 11 characters, so the text is 100,011 long and must come through uncut.
    const QString longText = QStringLiteral("ORA-06512: ") + QString(100000, QLatin1Char('x'));
    // In the last case the two expected texts differ. The shown one has U+FFFD for the control
    // characters 01, 1B and 7F as well as for the invalid bytes, while the technical one keeps the
    // control characters and replaces just FF and FE. The "sizeof - 1" leaves out the terminating
    // zero.
    const Case cases[] = {
        {"standard exception", [] { throw std::out_of_range("indice fora do intervalo"); },
         QStringLiteral("indice fora do intervalo"), QStringLiteral("indice fora do intervalo")},
        {"unknown type", [] { throw 42; }, QStringLiteral("Erro desconhecido."),
         QStringLiteral("Erro desconhecido.")},
        {"100,000 characters", [&] { throw db::DatabaseError(longText); }, longText, longText},
        {"control characters and invalid UTF-8",
         [] { throw std::runtime_error(std::string(kRawBytes, sizeof kRawBytes - 1)); },
         QStringLiteral("falha\uFFFD\uFFFD[0m\uFFFD bytes \uFFFD\uFFFD fim"),
         QString::fromUtf8(kRawBytes, sizeof kRawBytes - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record grows through the whole test, so it is cleared for the size check to count
        // this case alone.
        shown.clear();
        ui::guarded(c.raise);
        ASSERT_EQ(shown.size(), 1u);
        // Comparing lengths first reports a truncated text as two numbers, ahead of the full
        // comparison of a very long string.
        EXPECT_EQ(shown[0].message.size(), c.shown.size());
        EXPECT_EQ(shown[0].message, c.shown);
        EXPECT_EQ(dialog().mensagemTecnica(), c.technical);
        EXPECT_EQ(copied(dialog()), clipboardOf(c.shown, c.technical));
    }
    EXPECT_TRUE(screen->messages.isEmpty());
}

TEST_F(ErroTest, AnErrorWhileTheDialogIsUpIsShownAfterIt) {
    QString memoWhileFirstWasUp;
    int depth = 0;
    // Called while a dialog is up, for the second error too. Without the depth check each call
    // would raise another error, and the sequence would not end.
    whileShown = [&](QDialog*) {
        if (depth++ > 0)
            return;
        // An event handled by the dialog's message loop fails.
        ui::guarded([] { throw db::DatabaseError(QStringLiteral("ORA-00054: resource busy")); });
        // Read after the second error was raised: the dialog must still hold the first message,
        // and shown must still have one entry, because the second error waits its turn.
        memoWhileFirstWasUp = dialog().mensagemExibida();
        EXPECT_EQ(shown.size(), 1u) << "the second error was shown inside the first";
    };
    raise(db::DatabaseError(QStringLiteral("ORA-01476: divisor is equal to zero")));

    EXPECT_EQ(memoWhileFirstWasUp, QStringLiteral("Divisão por zero."));
    // Both errors have been shown by the time raise returns; the test itself does not run the
    // event loop in between.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].message, QStringLiteral("Divisão por zero."));
    EXPECT_EQ(shown[1].message,
              QStringLiteral("O registro está bloqueado por outro usuário. Tente novamente em "
                             "instantes."));
    EXPECT_EQ(dialog().mensagemTecnica(), QStringLiteral("ORA-00054: resource busy"));
}

// When the translation fails, the message consists of the original error, a blank line, a notice
// and the reason for the failure. The technical text stays the original error alone.
TEST_F(ErroTest, WhenTheServerCannotTranslateBothRawTextsAreShown) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        QString failure; // text expected in the message after the original
    };
    // The two cases differ in reach: failing on "mensagem_erro" hits the translation routine,
    // while failing on "select" hits every statement containing that word, as a dead connection
    // would.
    const Case cases[] = {
        {"the routine raises",
         [this] {
             watched->failWhenContains = QStringLiteral("mensagem_erro");
             watched->failureText =
                 QStringLiteral("ORA-06508: PL/SQL: could not find program unit being called");
         },
         QStringLiteral("ORA-06508: PL/SQL: could not find program unit being called")},
        {"the connection is lost",
         [this] {
             watched->failWhenContains = QStringLiteral("select");
             watched->failureText =
                 QStringLiteral("ORA-03113: end-of-file on communication channel");
         },
         QStringLiteral("ORA-03113: end-of-file on communication channel")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the failure set by the previous case, so the next error is translated normally.
        // That leaves "Divisão por zero." in the dialog, where a stale text would show up in the
        // checks below.
        watched->failWhenContains.clear();
        raise(db::DatabaseError(QStringLiteral("ORA-01476: divisor is equal to zero")));
        ASSERT_EQ(dialog().mensagemExibida(), QStringLiteral("Divisão por zero."));
        shown.clear();
        c.breakIt();
        raise(db::DatabaseError(QStringLiteral("ORA-00942: table or view does not exist")));
        ASSERT_EQ(shown.size(), 1u);
        const QString expected =
            QStringLiteral("ORA-00942: table or view does not exist\r\n\r\n"
                           "Não foi possível obter a mensagem do servidor:\r\n") +
            c.failure;
        EXPECT_EQ(shown[0].message, expected);
        EXPECT_EQ(dialog().mensagemTecnica(),
                  QStringLiteral("ORA-00942: table or view does not exist"));
        EXPECT_TRUE(screen->messages.isEmpty());
    }
}

// A lock held by another session: the server is not asked again (on the
// embedded engine that would wait for the same lock), the lock is told once.
TEST_F(ErroTest, ALockIsToldOnceWithoutAskingTheServer) {
    const QString lock = QStringLiteral(
        "ORA-00054: resource busy: the database is locked by another session (waited 3 s)");
    // Any select would now fail with the lock error, so a query sent in spite of the rule would
    // meet the same lock again.
    watched->failWhenContains = QStringLiteral("select");
    watched->failureText = lock;
    // Drops what was logged earlier, so the filter below sees just the statements caused by this
    // error.
    watched->statements.clear();
    raise(db::DatabaseError(lock));
    ASSERT_EQ(shown.size(), 1u);
    // The same wording that the server's translation gives for ORA-00054 in the test of two
    // overlapping errors, here obtained without calling mensagem_erro.
    EXPECT_EQ(shown[0].message,
              QStringLiteral("O registro está bloqueado por outro usuário. Tente novamente em "
                             "instantes."));
    EXPECT_TRUE(watched->statements.filter(QStringLiteral("mensagem_erro")).isEmpty())
        << watched->statements.join(u'|').toStdString();
    EXPECT_EQ(dialog().mensagemTecnica(), lock);
}

// The server failing with the very error it was asked to translate: that
// error once, not twice.
TEST_F(ErroTest, TheSameErrorFromTheServerIsShownOnce) {
    const QString lost = QStringLiteral("ORA-03113: end-of-file on communication channel");
    watched->failWhenContains = QStringLiteral("mensagem_erro");
    watched->failureText = lost;
    raise(db::DatabaseError(lost));
    ASSERT_EQ(shown.size(), 1u);
    // An exact match: neither the notice about the failed translation nor a second copy of the
    // error may follow.
    EXPECT_EQ(shown[0].message, lost);
}

// The raw error is 35 characters long and begins at index 0. An "ORA-" found beyond index 40
// therefore belongs to the reason given after the notice and not to the original error.
TEST_F(ErroTest, WithoutAConnectionTheRawTextIsShown) {
    // The module's connection let go of the host's session and cannot open its own.
    session::DataModule_Library->Database1.detach();
    raise(db::DatabaseError(QStringLiteral("ORA-01476: divisor is equal to zero")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].message.startsWith(
        QStringLiteral("ORA-01476: divisor is equal to zero\r\n\r\nNão foi possível obter a "
                       "mensagem do servidor:\r\n")))
        << shown[0].message.toStdString();
    // and why it could not be translated
    EXPECT_TRUE(shown[0].message.contains(QStringLiteral("ORA-")) &&
                shown[0].message.lastIndexOf(QStringLiteral("ORA-")) > 40)
        << shown[0].message.toStdString();
}

// Abort is tried by two routes, through raise and by calling the dialog's Translate directly,
// because each must drop it without opening a window.
TEST_F(ErroTest, TheSilentAbortShowsNothing) {
    raise(ui::Abort());
    dialog().Translate(nullptr, std::make_exception_ptr(ui::Abort()));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(screen->messages.isEmpty());
}

TEST_F(ErroTest, OkTheMenuAndEnterCloseTheDialog) {
    // Takes away the replacement that records dialogs, so the real window opens and runs its own
    // message loop.
    ui::setDialogs(nullptr);
    struct Close {
        const char* name;
        std::function<void(errors::TF_Erro&)> close;
    };
    const Close ways[] = {
        {"OK", [](errors::TF_Erro& d) { QTest::mouseClick(d.btnOk, Qt::LeftButton); }},
        {"Fechar", [](errors::TF_Erro& d) { d.Fechar1->trigger(); }},
        {"Enter in the message",
         [](errors::TF_Erro& d) { QTest::keyClick(d.memoMensagem, Qt::Key_Return); }},
    };
    for (const Close& w : ways) {
        SCOPED_TRACE(w.name);
        bool closedByIt = false;
        // raise blocks until the dialog closes, so the closing step has to be queued beforehand.
        // The timer fires inside the dialog's loop, while the local variables captured by
        // reference are still alive.
        QTimer::singleShot(0, [&] {
            errors::TF_Erro& d = dialog();
            // If no dialog is up, closedByIt stays false and the check after raise fails.
            if (!d.isVisible())
                return;
            d.activateWindow();
            d.memoMensagem->setFocus();
            w.close(d);
            // Recorded before the fallback below, so a dialog closed by reject() does not count as
            // closed by the way under test.
            closedByIt = !d.isVisible();
            if (d.isVisible())
                d.reject(); // never leave the test waiting
        });
        raise(db::DatabaseError(QStringLiteral("ORA-01476: divisor is equal to zero")));
        EXPECT_TRUE(closedByIt);
        // All three ways must end as Accepted; the fallback's reject() would leave Rejected.
        EXPECT_EQ(dialog().result(), QDialog::Accepted);
    }
}

TEST_F(ErroTest, AfterLibExitAnErrorGetsThePlainBox) {
    // Exit clears the global F_Erro, so the error raised next has no dialog to go to. It appears
    // in a plain box with its raw, untranslated text.
    app->exit();
    EXPECT_EQ(errors::F_Erro, nullptr);
    raise(db::DatabaseError(QStringLiteral("ORA-01476: divisor is equal to zero")));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(screen->messages, QStringList{QStringLiteral("ORA-01476: divisor is equal to zero")});
}

} // namespace
