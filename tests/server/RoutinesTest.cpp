// The server routines, called the way the module's statements call them.
#include "ServerFixture.h"

namespace zelto::server::testing {
namespace {

// The tests below share this way of working: rows are written with native SQL, then a routine is
// called through a select from dual, so what is tested is the routine as a statement sees it. The
// derived tables are not filled by hand; they have to follow the inserted rows.
class RoutinesTest : public ServerFixture {
protected:
    // Builds "select routine(:a, :d) v from dual" and binds both values by name. The result is
    // empty when the routine answers NULL, so NULL and 0.0 stay distinct. Both arguments are plain
    // doubles, so a test of a NULL argument or of a text key has to write its own statement.
    std::optional<double> call2(const char* routine, double a, double data) {
        return number(QStringLiteral("select %1(:a, :d) v from dual").arg(QLatin1String(routine)),
                      {numberParam("a", a), dateParam("d", data)});
    }
};

// A case of an amount routine: the date asked and the answer expected.
struct AtDate {
    // Printed when the case fails; it plays no part in the call.
    const char* when;
    // A day number whose fraction is the time of day: 45726.75 is 18:00 of day 45726.
    double data;
    // Empty means that the routine must answer NULL, which does not compare equal to 0.0.
    std::optional<double> expected;
};

// ---------------------------------------------------------------------------
// zelto_fin.saldo_anterior
// ---------------------------------------------------------------------------

TEST_F(RoutinesTest, SaldoAnteriorIsTheBalanceCarriedIntoTheDay) {
    // The columns are account, day, debit and credit. Account 8 has a credit of 99 on day(1); if
    // accounts were mixed, the expected balances of account 7 from day(2) on would be off by 99.
    native("INSERT INTO zelto_fin__saldo_conta VALUES (7, 45726, 0, 1000.10);" // day(0)
           "INSERT INTO zelto_fin__saldo_conta VALUES (7, 45727, 250.05, 0);"  // day(1)
           "INSERT INTO zelto_fin__saldo_conta VALUES (7, 45729, 750.05, 0);"  // day(3)
           "INSERT INTO zelto_fin__saldo_conta VALUES (8, 45727, 0, 99);");
    // The SQL holds literal day numbers while the cases use day(n). If the two did not line up,
    // every expectation would be meaningless, so the test stops here. The other tests mix both
    // forms as well and rely on the same base.
    ASSERT_EQ(day(0), 45726.0);
    // Movements of the asked day are left out. The credit of day(0) shows from day(1) as 1000.10;
    // the debit of day(1) leaves 1000.10 - 250.05 = 750.05 from day(2); the debit of day(3) brings
    // the balance to 0 only on day(4). At 18:00 of day(3) that debit still does not count.
    const AtDate cases[] = {
        {"the day of the first movement", day(0), 0.0},
        {"the day after it", day(1), 1000.10},
        {"a day with its own movement counts only the days before", day(2), 750.05},
        {"a quiet day keeps the last balance", day(3), 750.05},
        {"the day after the account emptied", day(4), 0.0},
        {"a time of day changes nothing", day(3) + 0.75, 750.05},
    };
    // The comparison is exact, so a remainder left by binary subtraction, such as a tiny amount
    // instead of 0.0, fails the case.
    for (const AtDate& c : cases)
        EXPECT_EQ(call2("zelto_fin.saldo_anterior", 7, c.data), c.expected) << c.when;
}

TEST_F(RoutinesTest, SaldoAnteriorFollowsCorrectionsOfEarlierDays) {
    // Account 7 gets 100 on day(0) and 10 on day(4), so day(5) must carry 110.
    native("INSERT INTO zelto_fin__saldo_conta VALUES (7, 45726, 0, 100);"
           "INSERT INTO zelto_fin__saldo_conta VALUES (7, 45730, 0, 10);");
    EXPECT_EQ(call2("zelto_fin.saldo_anterior", 7, day(5)), 110.0);
    // An insert, an update and a delete are made after the balance was already read, each on a day
    // before the last one asked. A running balance kept per day must therefore be corrected
    // forward, not only extended at its end.
    native("INSERT INTO zelto_fin__saldo_conta VALUES (7, 45728, 30, 0);" // a day between
           "UPDATE zelto_fin__saldo_conta SET valor_credito = 200 WHERE data = 45726;"
           "DELETE FROM zelto_fin__saldo_conta WHERE data = 45730;");
    // The changed credit of day(0) counts, the new debit of 30 on day(2) does not yet.
    EXPECT_EQ(call2("zelto_fin.saldo_anterior", 7, day(2)), 200.0);
    // Now the debit of day(2) counts too: 200 - 30 = 170.
    EXPECT_EQ(call2("zelto_fin.saldo_anterior", 7, day(3)), 170.0);
    // The credit of day(4) is deleted, so the balance stays at 170; 180 would mean that the
    // deleted row still counts.
    EXPECT_EQ(call2("zelto_fin.saldo_anterior", 7, day(5)), 170.0);
}

TEST_F(RoutinesTest, SaldoAnteriorOfAnUnknownAccountIsZeroAndOfNullIsNull) {
    // An account without rows has a balance of zero, while a NULL account or a NULL day has no
    // answer at all. Callers can tell the two apart.
    EXPECT_EQ(call2("zelto_fin.saldo_anterior", 999, day(0)), 0.0);
    EXPECT_EQ(number(QStringLiteral("select zelto_fin.saldo_anterior(:a, :d) from dual"),
                     {nullParam("a", db::ParamType::Float), dateParam("d", day(0))}),
              std::nullopt);
    EXPECT_EQ(number(QStringLiteral("select zelto_fin.saldo_anterior(7, :d) from dual"),
                     {nullParam("d", db::ParamType::DateTime)}),
              std::nullopt);
}

// ---------------------------------------------------------------------------
// Open amounts of receivables and payables
// ---------------------------------------------------------------------------

struct OpenAmountTables {
    // The full name, put into the statement by call2.
    const char* routine;
    const char* title;    // INSERT of title 1: valor 1000.30, issued day(0), not settled
    // Two statements separated by a semicolon, the one of 300.10 first.
    // PaymentsThatAddUpToTheValueLeaveExactlyZero cuts out the text before the first semicolon and
    // replaces "300.10" in it, so neither the order nor that spelling may change.
    const char* payments; // INSERTs of 300.10 on day(1) and 200.10 at 15:00 of day(2)
    // It has no WHERE clause, so it settles every title in the table; that is enough while title 1
    // is the only one.
    const char* settle;   // UPDATE setting data_baixa of title 1 to day(5)
};

// Each TEST_P on this class runs once per OpenAmountTables value, so receivables and payables are
// held to the same expectations.
class OpenAmountTest : public RoutinesTest,
                       public ::testing::WithParamInterface<OpenAmountTables> {};

// Unlike saldo_anterior, the open amount includes what happened on the asked day itself, up to its
// end.
TEST_P(OpenAmountTest, ValorAbertoIsTheValueLessWhatWasPaidByTheEndOfTheDay) {
    const OpenAmountTables& t = GetParam();
    native(t.title);
    native(t.payments);
    // 1000.30 - 300.10 = 700.20 from day(1), and 700.20 - 200.10 = 500.10 from day(2). The second
    // payment lies at 45728.625, after the midnight that day(2) denotes, so comparing the
    // payment's time with the plain argument would miss it.
    const AtDate cases[] = {
        {"before any payment", day(0), 1000.30},
        {"the day before the first payment", day(1) - 1, 1000.30},
        {"the day of the first payment", day(1), 700.20},
        {"a payment later in the day counts on its day", day(2), 500.10},
        {"the day after", day(3), 500.10},
    };
    for (const AtDate& c : cases)
        EXPECT_EQ(call2(t.routine, 1, c.data), c.expected) << c.when;
}

// The settlement date overrides the sum: 500.10 is never paid here, yet the title counts as closed
// from day(5). Before that day the settlement must not show, even though data_baixa is already set
// when day(4) is asked.
TEST_P(OpenAmountTest, ASettledTitleIsClosedFromItsSettlementDayOn) {
    const OpenAmountTables& t = GetParam();
    native(t.title);
    native(t.payments);
    native(t.settle);
    EXPECT_EQ(call2(t.routine, 1, day(4)), 500.10);
    EXPECT_EQ(call2(t.routine, 1, day(5)), 0.0);
    EXPECT_EQ(call2(t.routine, 1, day(6)), 0.0);
}

// The extra payments reuse the first payment statement with 166.70 in place of 300.10; for
// receivables this changes both valor and valor_liquido. In the loop, the bytes behind constData()
// live until the end of the full expression, so the whole chain has to stay inside the call of
// native.
TEST_P(OpenAmountTest, PaymentsThatAddUpToTheValueLeaveExactlyZero) {
    const OpenAmountTables& t = GetParam();
    native(t.title);
    native(t.payments);
    // 1000.30 - 300.10 - 200.10 = 500.10; three more payments of 166.70.
    for (int i = 0; i < 3; ++i)
        native(QString::fromUtf8(t.payments)
                   .section(QLatin1Char(';'), 0, 0)
                   .replace(QStringLiteral("300.10"), QStringLiteral("166.70"))
                   .toUtf8()
                   .constData());
    // By day(3) all five payments count: 300.10 + 200.10 + 3 * 166.70 = 1000.30.
    const auto open = call2(t.routine, 1, day(3));
    // Stops the test on a NULL answer, because the next line dereferences the value.
    ASSERT_TRUE(open.has_value());
    // Exactly zero matters: summing these amounts as plain doubles may leave a tiny remainder, and
    // the title would then still look open.
    EXPECT_EQ(*open, 0.0);
}

TEST_P(OpenAmountTest, UnknownTitleGivesZeroAndNullGivesNull) {
    const OpenAmountTables& t = GetParam();
    EXPECT_EQ(call2(t.routine, 42, day(0)), 0.0);
    // This test inserts no title, so title 1 is unknown as well. The NULL day still decides the
    // answer: it gives NULL, not the zero of an unknown title.
    EXPECT_EQ(number(QStringLiteral("select %1(:a, :d) from dual").arg(QLatin1String(t.routine)),
                     {numberParam("a", 1), nullParam("d", db::ParamType::DateTime)}),
              std::nullopt);
}

// Both sets carry the same amounts and days, which the shared expectations depend on. The second
// receipt has a valor of 200.10 but a valor_liquido of 210; the expected 500.10 comes out only if
// the routine subtracts valor.
INSTANTIATE_TEST_SUITE_P(
    ReceivableAndPayable, OpenAmountTest,
    ::testing::Values(
        OpenAmountTables{
            "zelto_fin.pkg_titulo_receber.valor_aberto",
            "INSERT INTO zelto_fin__titulo_receber (sequencial_titulo_receber, origem,"
            " data_emissao, valor) VALUES (1, 'F', 45726, 1000.30)",
            "INSERT INTO zelto_fin__recebimento_titulo (sequencial_titulo_receber, data, valor,"
            " valor_liquido) VALUES (1, 45727, 300.10, 300.10);"
            "INSERT INTO zelto_fin__recebimento_titulo (sequencial_titulo_receber, data, valor,"
            " valor_liquido) VALUES (1, 45728.625, 200.10, 210)",
            "UPDATE zelto_fin__titulo_receber SET data_baixa = 45731"},
        OpenAmountTables{
            "zelto_fin.pkg_titulo_pagar.valor_aberto",
            "INSERT INTO zelto_fin__titulo_pagar (sequencial_titulo_pagar, origem, data_emissao,"
            " valor) VALUES (1, 'N', 45726, 1000.30)",
            "INSERT INTO zelto_fin__transacao_titulo_pagar (sequencial_titulo_pagar, data, valor)"
            " VALUES (1, 45727, 300.10);"
            "INSERT INTO zelto_fin__transacao_titulo_pagar (sequencial_titulo_pagar, data, valor)"
            " VALUES (1, 45728.625, 200.10)",
            "UPDATE zelto_fin__titulo_pagar SET data_baixa = 45731"}),
    [](const ::testing::TestParamInfo<OpenAmountTables>& info) {
        // The names follow the order of the values above. Test names within a suite must be
        // unique, so a third set needs a name of its own here.
        return std::string(info.index == 0 ? "Receber" : "Pagar");
    });

// ---------------------------------------------------------------------------
// Advances: compensation and reimbursement
// ---------------------------------------------------------------------------

TEST_F(RoutinesTest, ValorCompensacaoAdiantamentoSumsThePaymentsMadeWithTheAdvance) {
    // Advance title 10 pays title 20 on day(1) (400) and title 21 on day(3) (150.50);
    // advance title 11 pays title 22 on day(1) (99).
    native(
        "INSERT INTO zelto_fin__transacao_titulo_pagar VALUES (1, 20, 45727, 400, NULL, NULL);"
        "INSERT INTO zelto_fin__transacao_titulo_pagar VALUES (2, 21, 45729, 150.50, NULL, NULL);"
        "INSERT INTO zelto_fin__transacao_titulo_pagar VALUES (3, 22, 45727, 99, NULL, NULL);"
        "INSERT INTO zelto_fin__pagamento_tit_com_adiantamento VALUES (1, 20, 10, 1, 400);"
        "INSERT INTO zelto_fin__pagamento_tit_com_adiantamento VALUES (2, 21, 10, 2, 150.50);"
        "INSERT INTO zelto_fin__pagamento_tit_com_adiantamento VALUES (3, 22, 11, 3, 99);");
    // The rows that link a payment to an advance carry no date, so the day has to come from the
    // payment itself.
    const char* routine = "zelto_fin.pkg_titulo_pagar.ValorCompensacaoAdiantamento";
    // The payment's own day counts: 400 from day(1), then 400 + 150.50 = 550.50 from day(3).
    const AtDate cases[] = {
        {"the day before", day(0), 0.0},
        {"the day of the first payment", day(1), 400.0},
        {"between the payments", day(2), 400.0},
        {"the day of the second payment", day(3), 550.50},
        {"later", day(30), 550.50},
    };
    for (const AtDate& c : cases)
        EXPECT_EQ(call2(routine, 10, c.data), c.expected) << c.when;
    // Advance 11 is used on the same day as advance 10, so the sum must be kept apart by advance
    // and not only by day.
    EXPECT_EQ(call2(routine, 11, day(1)), 99.0);
    EXPECT_EQ(call2(routine, 12, day(1)), 0.0) << "an advance that paid nothing";
}

// What counts is the money received, not the value of the titles: title 100 is worth 300 but adds
// only the 120.25 received. The routine goes from the advance to its titles, from there to their
// receipts, and converts each receipt with its title's rate.
TEST_F(RoutinesTest, ValorRessarcimentoIsWhatTheSupplierPaidBackInNationalCurrency) {
    // National currency is index 1; index 2 is quoted 5.00 from day(0).
    native("UPDATE zelto__config_zelto SET moeda_nacional = 1;"
           "INSERT INTO zelto_fin__cotacao_indice VALUES (2, 45726, 5);"
           // advance record 5 was reimbursed by titles 100 (national) and 101 (index 2,
           // closing rate 4.50) and 102 (index 2, no closing rate: the quote at issue)
           "INSERT INTO zelto_fin__adiantamento_resarcimento VALUES (1, 5, 100, 45726);"
           "INSERT INTO zelto_fin__adiantamento_resarcimento VALUES (2, 5, 101, 45726);"
           "INSERT INTO zelto_fin__adiantamento_resarcimento VALUES (3, 5, 102, 45726);"
           "INSERT INTO zelto_fin__titulo_receber (sequencial_titulo_receber, origem, data_emissao,"
           " valor, codigo_indice, valor_fechamento_cambio) VALUES (100, 'O', 45726, 300, 1, 0);"
           "INSERT INTO zelto_fin__titulo_receber (sequencial_titulo_receber, origem, data_emissao,"
           " valor, codigo_indice, valor_fechamento_cambio) VALUES (101, 'O', 45726, 20, 2, 4.5);"
           "INSERT INTO zelto_fin__titulo_receber (sequencial_titulo_receber, origem, data_emissao,"
           " valor, codigo_indice, valor_fechamento_cambio) VALUES (102, 'O', 45726, 10, 2, 0);"
           "INSERT INTO zelto_fin__recebimento_titulo (sequencial_titulo_receber, data, valor,"
           " valor_liquido) VALUES (100, 45727, 120.25, 120.25);"
           "INSERT INTO zelto_fin__recebimento_titulo (sequencial_titulo_receber, data, valor,"
           " valor_liquido) VALUES (101, 45728, 20, 20);"
           "INSERT INTO zelto_fin__recebimento_titulo (sequencial_titulo_receber, data, valor,"
           " valor_liquido) VALUES (102, 45729, 2, 2);");
    const char* routine = "zelto_fin.pkg_adiantamento_fornecedor.valor_ressarcimento";
    // 20 * 4.50 = 90 brings 120.25 to 210.25, and 2 * 5.00 = 10 brings that to 220.25. The
    // reimbursement rows are all dated day(0), yet day(0) gives 0, so the day of the receipt
    // decides. A closing rate of 0 means that there is none; multiplying by it would lose the last
    // 10.
    const AtDate cases[] = {
        {"nothing received yet", day(0), 0.0},
        {"the national title's receipt", day(1), 120.25},
        {"plus 20 at the closing rate 4.50", day(2), 210.25},
        {"plus 2 at the quote 5.00", day(3), 220.25},
    };
    for (const AtDate& c : cases)
        EXPECT_EQ(call2(routine, 5, c.data), c.expected) << c.when;
    EXPECT_EQ(call2(routine, 6, day(3)), 0.0) << "an advance never reimbursed";
}

// ---------------------------------------------------------------------------
// zelto_fin.valor_indice
// ---------------------------------------------------------------------------

TEST_F(RoutinesTest, ValorIndiceIsTheLastQuoteUpToTheDay) {
    // The national currency is set by an UPDATE, which has an effect only because the
    // configuration row already exists. Index 1 gets no quote at all.
    native("UPDATE zelto__config_zelto SET moeda_nacional = 1;"
           "INSERT INTO zelto_fin__cotacao_indice VALUES (2, 45727, 5.1234);"
           "INSERT INTO zelto_fin__cotacao_indice VALUES (2, 45729, 5.5);");
    // Before its first quote an index has no value, so the answer is NULL; a zero would silently
    // turn converted amounts into nothing.
    const AtDate cases[] = {
        {"before the first quote", day(0), std::nullopt},
        {"the day of the first quote", day(1), 5.1234},
        {"a day without quote keeps the last", day(2), 5.1234},
        {"the next quote", day(3), 5.5},
        {"the next quote at noon", day(3) + 0.5, 5.5},
    };
    for (const AtDate& c : cases)
        EXPECT_EQ(call2("zelto_fin.valor_indice", 2, c.data), c.expected) << c.when;
    // The answer of 1.0 comes from the configuration, since no quote row exists for index 1.
    EXPECT_EQ(call2("zelto_fin.valor_indice", 1, day(0)), 1.0) << "the national currency";
    EXPECT_EQ(call2("zelto_fin.valor_indice", 3, day(3)), std::nullopt) << "an index never quoted";
}

// ---------------------------------------------------------------------------
// Stock: quantity and average cost
// ---------------------------------------------------------------------------

class StockTest : public RoutinesTest {
protected:
    // The inherited set-up runs first and the rows go on top of it. In location 3 there are an
    // entry of 10 at 2.50, an exit of 4 without a cost and an entry of 30 at 3.50. Movement 4
    // costs 100 a unit in another company and location, so mixing either of them up would show
    // clearly in the results.
    void SetUp() override {
        RoutinesTest::SetUp();
        // Material 7 in location 3 of company 1 and location 4 of company 2.
        native("INSERT INTO zelto_mat__movimento_estoque VALUES (1, 1, 3, 7, 45727.4, 'E', 10, "
               "2.5, 'NF 1');"
               "INSERT INTO zelto_mat__movimento_estoque VALUES (2, 1, 3, 7, 45728, 'S', 4, NULL, "
               "'REQ 1');"
               "INSERT INTO zelto_mat__movimento_estoque VALUES (3, 1, 3, 7, 45729, 'E', 30, 3.5, "
               "'NF 2');"
               "INSERT INTO zelto_mat__movimento_estoque VALUES (4, 2, 4, 7, 45727, 'E', 1, 100, "
               "'NF 9');");
    }
    // Asks for material 7 and takes the location first, then the day.
    std::optional<double> quantidade(double almoxarifado, double data) {
        return number(
            QStringLiteral("select zelto_mat.estoque_atual_almoxarifado(7, :a, to_date(:d))"
                           " q from dual"),
            {numberParam("a", almoxarifado), dateParam("d", data)});
    }
    // Takes the day first and then the company, the reverse of quantidade's order. Both are
    // doubles, so the compiler does not notice swapped arguments.
    std::optional<double> custo(double data, double empresa) {
        return number(
            QStringLiteral("select zelto_mat.custo_medio(7, to_date(:d), :e) c from dual"),
            {dateParam("d", data), numberParam("e", empresa)});
    }
};

TEST_F(StockTest, EstoqueAtualAlmoxarifadoIsTheQuantityAtTheEndOfTheDay) {
    // The quantities are 10, then 10 - 4 = 6, then 6 + 30 = 36. The entry at 45727.4 lies after
    // the midnight passed for day(1) and still counts on that day.
    const AtDate cases[] = {
        {"before the first entry", day(0), 0.0},
        {"the day of the entry (made at 09:36)", day(1), 10.0},
        {"the day of the exit", day(2), 6.0},
        {"the day of the second entry", day(3), 36.0},
        {"later", day(10), 36.0},
    };
    for (const AtDate& c : cases)
        EXPECT_EQ(quantidade(3, c.data), c.expected) << c.when;
    EXPECT_EQ(quantidade(4, day(1)), 1.0) << "the other location keeps its own stock";
    EXPECT_EQ(quantidade(5, day(1)), 0.0) << "a location without the material";
}

TEST_F(StockTest, StockRowsAndHistoryFollowCorrectedMovements) {
    // Three kinds of correction at once: an entry dated before all others, an exit changed from 4
    // to 5, and the entry of 30 removed.
    native(
        "INSERT INTO zelto_mat__movimento_estoque VALUES (5, 1, 3, 7, 45726, 'E', 0.125, 2, NULL);"
        "UPDATE zelto_mat__movimento_estoque SET quantidade = 5 WHERE sequencial_movimento_estoque "
        "= 2;"
        "DELETE FROM zelto_mat__movimento_estoque WHERE sequencial_movimento_estoque = 3;");
    EXPECT_EQ(quantidade(3, day(0)), 0.125);
    // 0.125 + 10 - 5 = 5.125. The backdated entry must reach the later days, not only its own.
    EXPECT_EQ(quantidade(3, day(2)), 5.125);
    EXPECT_EQ(quantidade(3, day(3)), 5.125);
    // The stock row has no date and holds the current quantity, so it must agree with the dated
    // answer for the last day.
    EXPECT_EQ(number(QStringLiteral("select quantidade from zelto_mat.estoque"
                                    " where codigo_almoxarifado = 3 and codigo_material = 7")),
              5.125);
    // The cost follows too, before and after the last entry: 10 at 2.50 and 0.125 at 2.00.
    EXPECT_DOUBLE_EQ(*custo(day(9), 1), 25.25 / 10.125);
    // On day(2) both entries are already in, and the changed exit does not touch the cost. The
    // quotient has no finite decimal form, so these two checks allow the few last-place units of
    // EXPECT_DOUBLE_EQ instead of asking for equality.
    EXPECT_DOUBLE_EQ(*custo(day(2), 1), 25.25 / 10.125);
    // Only the backdated entry counts on day(0), so the average is its own unit cost.
    EXPECT_EQ(custo(day(0), 1), 2.0);
    // Without any entry the cost is zero, not NULL.
    EXPECT_EQ(custo(day(-1), 1), 0.0);
}

TEST_F(StockTest, CustoMedioWeighsEveryEntryOfTheCompanyUpToTheDay) {
    // (10 * 2.50 + 30 * 3.50) / 40 = 130 / 40 = 3.25. The weights are the quantities entered, not
    // what is left in stock: with the 6 units remaining after the exit the result would be 120 /
    // 36, about 3.33.
    const AtDate cases[] = {
        {"before any entry", day(0), 0.0},
        {"after the first entry", day(1), 2.5},
        {"an exit leaves the cost alone", day(2), 2.5},
        {"10 at 2.50 and 30 at 3.50", day(3), 3.25},
        {"later", day(9), 3.25},
    };
    for (const AtDate& c : cases)
        EXPECT_EQ(custo(c.data, 1), c.expected) << c.when;
    EXPECT_EQ(custo(day(3), 2), 100.0) << "each company has its own cost";
    EXPECT_EQ(custo(day(3), 3), 0.0) << "a company that never bought it";
}

// The cost read once is answered again from memory; a new entry, by this
// session or by another, must be seen at once all the same.
TEST_F(StockTest, CustoMedioSeesNewEntriesAfterItWasAsked) {
    // This first call matters beyond its value: it gives the routine something to remember. Day(9)
    // lies after every entry added below, so each of them must change the answer.
    EXPECT_EQ(custo(day(9), 1), 3.25);
    native("INSERT INTO zelto_mat__movimento_estoque VALUES (5, 1, 3, 7, 45730, 'E', 40, 4.5, 'NF "
           "3');");
    // (25 + 105 + 180) / 80 = 310 / 80 = 3.875.
    EXPECT_EQ(custo(day(9), 1), 3.875) << "10 at 2.50, 30 at 3.50 and 40 at 4.50";

    // The next entry goes through a second session's connection, so the first session cannot learn
    // of it from its own writes.
    auto other = openSession(QStringLiteral("outro"));
    other->connection().executeNative(
        QStringLiteral("INSERT INTO zelto_mat__movimento_estoque VALUES (6, 1, 3, 7, 45731, 'E', "
                       "20, 1.0, 'NF 4');"));
    EXPECT_EQ(custo(day(9), 1), 3.3) << "another session's entry: 330 / 100";
}

TEST_F(StockTest, NullArgumentsGiveNull) {
    // One NULL arrives as a typed parameter, the other below as a literal in the statement; both
    // must give NULL.
    EXPECT_EQ(number(QStringLiteral("select zelto_mat.custo_medio(7, :d, 1) from dual"),
                     {nullParam("d", db::ParamType::DateTime)}),
              std::nullopt);
    EXPECT_EQ(number(QStringLiteral(
                  "select zelto_mat.estoque_atual_almoxarifado(null, 3, sysdate) from dual")),
              std::nullopt);
}

// ---------------------------------------------------------------------------
// zelto_ven.pkg_boletim_ocorrencia_dev.valor_saldo
// ---------------------------------------------------------------------------

TEST_F(RoutinesTest, ValorSaldoOfAReturnReportIsTheReturnedValueNotYetGivenBack) {
    // The items add up to 30.30 + 9.70 = 40.00, and 12.30 has been given back.
    native(
        "INSERT INTO zelto_ven__boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, data)"
        " VALUES (1, 45726);"
        "INSERT INTO zelto_ven__boletim_ocorrencia_dev_item VALUES (1, 1, 50, 3, 10.10, 30.30);"
        "INSERT INTO zelto_ven__boletim_ocorrencia_dev_item VALUES (2, 1, 51, 1, 9.70, 9.70);"
        "INSERT INTO zelto_ven__boletim_ocorrencia_dev_baixa VALUES (1, 1, 45727, 12.30, NULL);");
    // An unknown report gives 0.0 because nothing is owed on it, but an unknown type gives NULL
    // because the question itself has no meaning.
    struct Case {
        double boletim;
        const char* tipo;
        std::optional<double> expected;
    } const cases[] = {
        {1, "D", 27.70},        // 40.00 returned, 12.30 given back
        {1, "T", 40.0},         // the returned value itself
        {1, "X", std::nullopt}, // no such balance
        {2, "D", 0.0},          // unknown report
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            number(QStringLiteral("select zelto_ven.pkg_boletim_ocorrencia_dev.valor_saldo(:b, :t)"
                                  " from dual"),
                   {numberParam("b", c.boletim), textParam("t", QString::fromLatin1(c.tipo))}),
            c.expected)
            << c.boletim << c.tipo;
    // The second return gives back the rest, 40.00 - 12.30 - 27.70, which must come out as exactly
    // 0.0.
    native(
        "INSERT INTO zelto_ven__boletim_ocorrencia_dev_baixa VALUES (2, 1, 45728, 27.70, NULL);");
    EXPECT_EQ(
        number(QStringLiteral("select zelto_ven.pkg_boletim_ocorrencia_dev.valor_saldo(1, 'D')"
                              " from dual")),
        0.0);
}

// ---------------------------------------------------------------------------
// zelto.pkg_erro.mensagem_erro
// ---------------------------------------------------------------------------

TEST_F(RoutinesTest, MensagemErroTurnsRawErrorsIntoReadableMessages) {
    // Known codes get a fixed sentence. For ORA-20001 and ORA-20500 the raised text itself is the
    // message, without its code and without the ORA-06512 line after it; ORA-04088 is only a
    // wrapper, so the message behind it wins. An unknown code, or a text without a code, passes
    // through unchanged so that nothing is lost.
    struct Case {
        const char* raw;
        const char* expected;
    } const cases[] = {
        {"ORA-01476: divisor is equal to zero", "Divisão por zero."},
        {"ORA-20001: Título já baixado.\nORA-06512: at \"ZELTO_FIN.PKG_TITULO_PAGAR\", line 12",
         "Título já baixado."},
        {"ORA-00001: unique constraint violated (ZELTO_FIN.TITULO_PAGAR)",
         "Registro já cadastrado."},
        {"ORA-02292: integrity constraint violated - child record found",
         "O registro não pode ser excluído: existem registros dependentes."},
        {"ORA-01017: invalid username/password; logon denied", "Usuário ou senha inválidos."},
        {"ORA-04088: error during execution of trigger 'X'\nORA-20500: Período contábil fechado.",
         "Período contábil fechado."},
        {"ORA-99999: something nobody knows", "ORA-99999: something nobody knows"},
        {"'abc' is not a valid integer value", "'abc' is not a valid integer value"},
    };
    // Both texts are decoded as UTF-8, because the accented letters would not compare correctly
    // under another decoding.
    for (const Case& c : cases)
        EXPECT_EQ(text(QStringLiteral("select zelto.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                       {textParam("1", QString::fromUtf8(c.raw))}),
                  QString::fromUtf8(c.expected))
            << c.raw;
    EXPECT_EQ(text(QStringLiteral("select zelto.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                   {nullParam("1", db::ParamType::Text)}),
              std::nullopt);
}

// ---------------------------------------------------------------------------
// zelto.permissao_empresa
// ---------------------------------------------------------------------------

TEST_F(RoutinesTest, PermissaoEmpresaAnswersForTheSessionsOwnUser) {
    // ANTIGO is linked to company 1 just as TESTE is, so only ativo = 0 can explain the refusal.
    // The names are stored in capitals while the sessions below are opened in lower case, so the
    // match must bridge the case.
    native("INSERT INTO zelto__usuario (usuario, nome) VALUES ('TESTE', 'Teste');"
           "INSERT INTO zelto__usuario (usuario, nome, ativo) VALUES ('ANTIGO', 'Antigo', 0);"
           "INSERT INTO zelto__usuario (usuario, nome) VALUES ('OUTRO', 'Outro');"
           "INSERT INTO zelto__usuario_empresa VALUES ('TESTE', 1);"
           "INSERT INTO zelto__usuario_empresa VALUES ('ANTIGO', 1);"
           "INSERT INTO zelto__usuario_empresa VALUES ('OUTRO', 2);");
    // The statement names no user: the same text runs on each session, and only the session can
    // make the answers differ.
    auto permission = [](Session& s, double empresa) {
        return numberOn(s, QStringLiteral("select zelto.permissao_empresa(:e) p from dual"),
                        {numberParam("e", empresa)});
    };
    auto outro = openSession(QStringLiteral("outro"));
    auto antigo = openSession(QStringLiteral("antigo"));
    // The default session has to belong to TESTE, the one active user linked to company 1.
    EXPECT_EQ(permission(session(), 1), 1.0);
    EXPECT_EQ(permission(session(), 2), 0.0);
    EXPECT_EQ(permission(*outro, 1), 0.0);
    EXPECT_EQ(permission(*outro, 2), 1.0);
    EXPECT_EQ(permission(*antigo, 1), 0.0) << "an inactive user sees nothing";
    // A permission question always needs a yes or no, so here NULL gives 0.0, where the amount
    // routines answer NULL.
    EXPECT_EQ(number(QStringLiteral("select zelto.permissao_empresa(null) from dual")), 0.0);
}

// ---------------------------------------------------------------------------
// One rounding for stored amounts
// ---------------------------------------------------------------------------

// The histories the triggers keep and the sums the routines take round a
// value to millionths alike, as Decimal rounds: half away from zero on the
// value's decimal form, where the binary double would round 0.5000005 down.
TEST_F(RoutinesTest, TriggersAndRoutinesRoundToMillionthsAlike) {
    struct Case {
        // Kept as text and pasted into the SQL, so the digits reach the server as written.
        const char* value;
        double expected;
    } const cases[] = {
        {"0.5000005", 0.500001},
        {"-0.5000005", -0.500001},
        {"0.0000005", 0.000001},
        {"-0.0000005", -0.000001},
        {"0.0000004", 0.0},
        {"1.0000015", 1.000002},
        {"0.1234565", 0.123457},
        {"-0.1234565", -0.123457},
        {"2.4999995", 2.5},
        {"1234567.1234565", 1234567.123457},
        {"9999999.9999995", 10000000.0},
        {"1000000000.25", 1000000000.25},
    };
    // Each case gets its own key, used as account, material, movement and title, so no sum picks
    // up the rows of an earlier case. The twelve cases use 101 to 112, and the second movement's
    // key + 1000 does not meet them.
    int key = 100;
    for (const Case& c : cases) {
        // Adds the value to the message of any failure below, since the checks themselves do not
        // name the case.
        SCOPED_TRACE(c.value);
        ++key;
        // A movement's direction lies in its type letter, so -0.5000005 is entered as an exit of
        // 0.5000005 and must leave -0.500001 in stock. The further entry of 1 on day(2) is not to
        // be counted on day(1); an answer taken from the current stock would be 1 too high.
        const bool negative = c.value[0] == '-';
        const char* magnitude = negative ? c.value + 1 : c.value;
        // Kept by triggers: a bank day's credit, a stock entry or exit.
        native(QStringLiteral("INSERT INTO zelto_fin__saldo_conta VALUES (%1, 45726, 0, %2);"
                              "INSERT INTO zelto_mat__movimento_estoque VALUES"
                              " (%1, 1, 3, %1, 45726, '%3', %4, NULL, NULL);"
                              "INSERT INTO zelto_mat__movimento_estoque VALUES"
                              " (%1 + 1000, 1, 3, %1, 45728, 'E', 1, NULL, NULL);")
                   .arg(key)
                   .arg(QLatin1String(c.value))
                   .arg(QLatin1Char(negative ? 'S' : 'E'))
                   .arg(QLatin1String(magnitude))
                   .toUtf8()
                   .constData());
        // Summed by a routine: a receivable title's open value.
        native(QStringLiteral("INSERT INTO zelto_fin__titulo_receber (sequencial_titulo_receber,"
                              " origem, data_emissao, valor) VALUES (%1, 'F', 45726, %2)")
                   .arg(key)
                   .arg(QLatin1String(c.value))
                   .toUtf8()
                   .constData());
        // Asked for day(1), because the credit of day(0) is carried only into the next day.
        EXPECT_EQ(call2("zelto_fin.saldo_anterior", key, day(1)), c.expected);
        EXPECT_EQ(number(QStringLiteral("select zelto_mat.estoque_atual_almoxarifado(:m, 3, "
                                        "to_date(:d)) q from dual"),
                         {numberParam("m", key), dateParam("d", day(1))}),
                  c.expected);
        // The title has no payments, so its open amount is its own value, rounded.
        EXPECT_EQ(call2("zelto_fin.pkg_titulo_receber.valor_aberto", key, day(1)), c.expected);
    }
}

TEST_F(RoutinesTest, TheValueOfAStockEntryIsTheExactProductInMillionths) {
    // 0.001 at 1.2345 is 0.0012345: 1235 millionths, an average cost of 1.235.
    native("INSERT INTO zelto_mat__movimento_estoque VALUES (1, 1, 3, 7, 45726, 'E', 0.001, "
           "1.2345, NULL);");
    // The history keeps the value as a whole number of millionths: 0.0012345 is 1234.5 of them,
    // and the half goes up to 1235. A binary product slightly below the half would give 1234.
    EXPECT_EQ(number(QStringLiteral("select valor_milionesimos from zelto_mat.historico_custo_medio"
                                    " where codigo_material = 7")),
              1235.0);
    // The average divides the stored value, already rounded: 0.001235 / 0.001 = 1.235, not the
    // entry's price of 1.2345.
    EXPECT_EQ(number(QStringLiteral("select zelto_mat.custo_medio(7, to_date(:d), 1) c from dual"),
                     {dateParam("d", day(1))}),
              1.235);
}

} // namespace
} // namespace zelto::server::testing

namespace zelto::server::testing {
namespace {

// Every routine with a NULL in each argument answers NULL (permissao_empresa: 0),
// and a key that is no number is refused as the server refuses it.
TEST_F(RoutinesTest, BadArgumentsAnswerAsTheServerWould) {
    struct Case {
        const char* routine;
        // The number of arguments the routine takes; it sets how many statements are built for it.
        int arguments;
        std::optional<double> onNull;
    } const cases[] = {
        {"zelto_fin.saldo_anterior", 2, std::nullopt},
        {"zelto_fin.pkg_titulo_receber.valor_aberto", 2, std::nullopt},
        {"zelto_fin.pkg_titulo_pagar.valor_aberto", 2, std::nullopt},
        {"zelto_fin.pkg_titulo_pagar.ValorCompensacaoAdiantamento", 2, std::nullopt},
        {"zelto_fin.pkg_adiantamento_fornecedor.valor_ressarcimento", 2, std::nullopt},
        {"zelto_fin.valor_indice", 2, std::nullopt},
        {"zelto_mat.estoque_atual_almoxarifado", 3, std::nullopt},
        {"zelto_mat.custo_medio", 3, std::nullopt},
        {"zelto_ven.pkg_boletim_ocorrencia_dev.valor_saldo", 2, std::nullopt},
        {"zelto.permissao_empresa", 1, 0.0},
    };
    for (const Case& c : cases) {
        // Puts the NULL in one position at a time and fills the others, so that each argument is
        // shown to matter on its own.
        for (int nullAt = 0; nullAt < c.arguments; ++nullAt) {
            QStringList args;
            // The first argument is the key and gets 1; the rest get sysdate, even where a
            // location or company belongs, since the NULL must decide the answer before their
            // values matter.
            for (int i = 0; i < c.arguments; ++i)
                args << (i == nullAt ? QStringLiteral("null")
                                     : (i == 0 ? QStringLiteral("1") : QStringLiteral("sysdate")));
            // The second argument of valor_saldo is a type letter, and an unknown type gives NULL
            // by itself. A valid 'D' makes sure that the NULL comes from the missing key.
            if (QLatin1String(c.routine).endsWith(QLatin1String("valor_saldo")) && nullAt == 0)
                args[1] = QStringLiteral("'D'");
            const QString statement =
                QStringLiteral("select %1(%2) v from dual")
                    .arg(QLatin1String(c.routine), args.join(QLatin1Char(',')));
            EXPECT_EQ(number(statement), c.onNull) << statement.toStdString();
        }
        // No argument is NULL this time, so the bad key alone must decide. For valor_saldo the
        // type is sysdate here, so the refusal of the key has to come before the NULL for an
        // unknown type.
        QStringList args{QStringLiteral("'abc'")};
        for (int i = 1; i < c.arguments; ++i)
            args << QStringLiteral("sysdate");
        const QString statement = QStringLiteral("select %1(%2) v from dual")
                                      .arg(QLatin1String(c.routine), args.join(QLatin1Char(',')));
        // Only the start is compared, which leaves the wording after the code free. The statement
        // runs a second time for the message, but only when the check fails.
        EXPECT_TRUE(errorOf(session(), statement).startsWith(QStringLiteral("ORA-01722")))
            << statement.toStdString() << " -> " << errorOf(session(), statement).toStdString();
    }
}

} // namespace
} // namespace zelto::server::testing
