// Synthetic data at a scale, for benchmarks: deterministic for a seed.
// Scale 1: 10 companies, 150 bank accounts with five years of daily balances,
// a million receivable titles, 400,000 payable titles, 2,000,000 stock
// movements, 600,000 bank movements (see the counts below).
#include "DemoData.h"
#include "DemoSupport.h"

#include "Schema.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace zelto::server {

using namespace demo;

namespace {

// The generator draws amounts in whole cents (integer shares of them on purpose, so a
// seed gives the same database everywhere); the tables take them as the suite's amount.
double emReais(long long centavos) {
    // Turns whole cents into the amount the tables store, so 16150 becomes 161.5. Callers finish
    // their integer arithmetic first and divide once at the end.
    return static_cast<double>(centavos) / 100.0;
}

// Row targets, one per table or group of tables. countsFor fills this struct by position, so the
// order of the fields here must match the order of the numbers there.
struct Counts {
    long long empresas, contas, agencias, clientes, titulosReceber, boletins, almoxarifados,
        familias, materiais, produtos, estoques, fornecedores, titulosPagar, adiantamentos,
        movimentosBancarios, creditos;
};

// Multiplies the scale 1 row counts by the scale and rounds to the nearest whole number.
Counts countsFor(double scale) {
    // The floor of 1 keeps later divisions, remainders and random ranges over these counts from
    // working with zero: at scale 0.001 the 150 accounts round to 0 and become 1.
    auto n = [scale](double x) { return std::max(1LL, std::llround(x * scale)); };
    // Positional initialization: a field added to or moved in Counts needs the same change here,
    // because the compiler would accept swapped counts.
    Counts c{n(10),    n(150),   n(50),     n(50000), n(1000000), n(20000), n(40),     n(20),
             n(20000), n(25000), n(400000), n(5000),  n(400000),  n(8000),  n(600000), n(30000)};
    // Each stock row is a material in a location, so below scale 1 the stock
    // rows would run out of pairs (4 locations x 2,000 materials at scale 0.1
    // hold 8,000 of its 40,000 rows). The locations keep their 40 rows there,
    // and the stock rows keep growing with the scale like every other table.
    c.almoxarifados = std::max(c.almoxarifados, 40LL);
    // Above scale 1 the floor of 40 no longer matters: scale 2 gives 80 locations and 800,000
    // stock rows.
    return c;
}

// Movements written for one stock row. The stock movement total is this times the number of stock
// rows; Counts has no field for it.
const int kMovimentosPorEstoque = 5; // 400,000 stock rows, 2,000,000 movements

// Holds the state that the generating steps share: one random stream, the last id used in several
// tables, the accounts of each company, and the cents debited and credited per account and day.
// Steps take ids and counts from earlier ones, so they must run in the order that run gives.
class ScaledDemo {
public:
    // days_ is computed from first_ and last_, which works because they are declared before it.
    // The period includes both ends: 2021 to 2025 is 1,826 days, with 2024 a leap year.
    ScaledDemo(sqlite3* db, double scale, std::uint64_t seed, const DemoProgress& progress)
        : w_(db), r_(seed), c_(countsFor(scale)), progress_(progress), first_(dateOf(2021, 1, 1)),
          last_(dateOf(2025, 12, 31)), days_(static_cast<int>(last_ - first_) + 1) {}

    // The order matters. bancos must come before the first movimento, because it sizes the day
    // totals and lists the accounts. titulosReceber creates some credits and creditos fills up the
    // rest; movimentosBancarios then tops up the bank movements. saldosConta comes after the last
    // movement, since it writes the accumulated totals. Moving a step also shifts the random draws
    // of the steps after it.
    void run(const DemoPasswords& passwords) {
        step("tabelas de referencia", 0);
        writeReferenceTables(w_, first_, last_, r_);
        empresas();
        bancos();
        step("clientes e fornecedores", 3);
        clientes();
        fornecedores();
        titulosReceber();
        boletins();
        estoque();
        titulosPagar();
        adiantamentos();
        creditos();
        step("movimentos bancarios", 80);
        movimentosBancarios();
        saldosConta();
        // The numbers 1 to c_.empresas, so the user written here is given the whole list of
        // companies.
        std::vector<int> todas(static_cast<size_t>(c_.empresas));
        std::iota(todas.begin(), todas.end(), 1);
        writeUsers(w_, {{"BENCH", "Usuário de medição", todas}}, passwords);
    }

    Writer& writer() { return w_; }

private:
    // The progress callback may be empty. Percentages are fixed points set by hand in the steps,
    // not measured from rows written.
    void step(const std::string& what, int percent) {
        if (progress_)
            progress_(what, percent);
    }
    // A whole day drawn evenly from first_ to last_, both included.
    double day() { return first_ + static_cast<double>(r_.below(days_)); }
    int empresa() { return static_cast<int>(1 + r_.below(c_.empresas)); }
    // One title in five draws its local company afresh, and the draw can hit the same company
    // again: with ten companies about 18% of titles end up with a different one.
    int empresaLocal(int empresa) { return r_.chance(0.8) ? empresa : this->empresa(); }

    // An account of the company, for its bank movements.
    long long contaDa(int empresa) {
        // The list holds active accounts. A company without one falls back to an account drawn
        // from all of them, whatever its company or state.
        const auto& list = contasPorEmpresa_[static_cast<size_t>(empresa - 1)];
        return list.empty() ? 1 + r_.below(c_.contas) : r_.pick(list);
    }

    // A bank movement; its amount also goes into the account's day totals.
    long long movimento(long long conta, double data, bool credito, double valor,
                        const std::string& historico) {
        // The counter is both the new id and the number of movements so far, which
        // movimentosBancarios compares with its target.
        const long long id = ++movimentos_;
        w_.rows("zelto_fin__movimento_bancario", "movimentos bancarios")
            .row({id, conta, data, credito ? "C" : "D", valor, std::to_string(100000 + id),
                  historico});
        // The totals are laid out account by account, one cell per day: account 2 on 3 January
        // 2021 is cell 1 * 1826 + 2 = 1828. So conta must be between 1 and c_.contas and data
        // between first_ and last_; callers drop or cap later dates first. The amount is rounded
        // back to cents because a product such as 0.29 * 100 falls just below 29 in floating
        // point.
        const size_t cell = static_cast<size_t>(conta - 1) * static_cast<size_t>(days_) +
                            static_cast<size_t>(data - first_);
        (credito ? creditos_ : debitos_)[cell] += std::llround(valor * 100);
        return id;
    }

    void empresas() {
        static const char* const ramos[] = {"COMERCIO DE ALIMENTOS", "DISTRIBUIDORA",
                                            "INDUSTRIA METALURGICA", "ATACADO",
                                            "TRANSPORTES",           "MATERIAIS DE CONSTRUCAO"};
        // Company numbers start at 1 and run without gaps, so other steps can draw a company by
        // number without reading the table back.
        for (long long e = 1; e <= c_.empresas; ++e) {
            std::string uf;
            const std::string cidade = cityOf(r_, &uf);
            char nome[120];
            // The six lines of business repeat and the number keeps names apart: company 7 is
            // "COMERCIO DE ALIMENTOS 07 LTDA".
            std::snprintf(nome, sizeof nome, "%s %02lld LTDA", ramos[(e - 1) % 6], e);
            w_.table("zelto_fis__empresa",
                     "codigo_empresa, razao_social, nome_fantasia, cidade, uf", "empresas")
                .row({e, nome, std::string(ramos[(e - 1) % 6]), cidade, uf});
            // Gives each company the same occurrence code that adiantamentos writes when an
            // advance is settled by an occurrence. The two must stay equal for those occurrences
            // to match the parameters.
            w_.rows("zelto_fin__parametros", "empresas").row({e, codes::kOcorrenciaAdiantamento});
        }
    }

    // Writes branches and accounts, then prepares the two things movimento and contaDa depend on:
    // the accounts by company and the empty day totals.
    void bancos() {
        static const int bancos[] = {1, 33, 77, 104, 237, 341, 748, 756};
        for (long long a = 1; a <= c_.agencias; ++a)
            w_.table("zelto_fin__agencia", "sequencial_agencia, codigo_banco, numero_agencia, nome",
                     "contas")
                .row({a, bancos[(a - 1) % 8], std::to_string(1000 + a),
                      "AGENCIA " + std::to_string(1000 + a)});
        // Company e has its list at index e - 1. The lists must exist before the account loop adds
        // to them.
        contasPorEmpresa_.assign(static_cast<size_t>(c_.empresas), {});
        for (long long c = 1; c <= c_.contas; ++c) {
            // Accounts are dealt to the companies in turn: with ten companies, account 11 belongs
            // to company 1 again.
            const int empresa = static_cast<int>((c - 1) % c_.empresas + 1);
            // A few accounts have no type; the others share six types.
            const Value tipo =
                c % 25 == 0 ? Value() : Value(static_cast<long long>((c - 1) % 6 + 1));
            // Every thirtieth account is inactive, five of the 150 at scale 1. It gets a row but
            // stays out of contasPorEmpresa_, so credits and refunds normally avoid it, while
            // movimentosBancarios still draws from all accounts.
            const bool ativa = c % 30 != 0;
            w_.rows("zelto_fin__conta_corrente", "contas")
                .row({c, empresa, 1 + (c - 1) % c_.agencias, tipo, "CONTA " + std::to_string(c),
                      std::to_string(10000 + c * 7), std::to_string(c % 10), ativa ? "S" : "N",
                      c % 20 == 0 ? 0 : 1});
            if (ativa)
                contasPorEmpresa_[static_cast<size_t>(empresa - 1)].push_back(c);
        }
        // One cell per account and day, 150 * 1826 = 273,900 at scale 1 in each of the two arrays.
        // They start at zero because movimento adds to them.
        debitos_.assign(static_cast<size_t>(c_.contas * days_), 0);
        creditos_.assign(static_cast<size_t>(c_.contas * days_), 0);
    }

    void clientes() {
        for (long long i = 1; i <= c_.clientes; ++i) {
            std::string uf;
            const std::string cidade = cityOf(r_, &uf);
            // Three customers in ten are people, the others firms. Values inside braces are
            // evaluated from left to right, so the draws for the name come in a fixed order.
            w_.rows("zelto_fin__cliente", "clientes")
                .row({i, r_.chance(0.3) ? personName(r_) : firmName(r_, "Comercial"), cidade, uf});
        }
    }

    void fornecedores() {
        for (long long i = 1; i <= c_.fornecedores; ++i) {
            std::string uf;
            const std::string cidade = cityOf(r_, &uf);
            w_.rows("zelto_mat__fornecedor", "fornecedores")
                .row({i, firmName(r_, "Fornecedora"), cidade, uf});
        }
    }

    // The currency of a title: mostly the national one.
    void moeda(Value& indice, Value& cambio) {
        // p moves in thousandths from 0 to 0.999: 95% of titles are in reais, 3% in dollars and 2%
        // in euros.
        const double p = static_cast<double>(r_.below(1000)) / 1000.0;
        if (p < 0.95) {
            indice = codes::kReal;
            cambio = 0.0;
            return;
        }
        indice = p < 0.98 ? codes::kDolar : codes::kEuro;
        // Half of the foreign titles keep a closing rate of 0; the others get one from 4.8000 to
        // 5.6000, in steps of 0.0001.
        cambio = r_.chance(0.5) ? 0.0 : static_cast<double>(r_.between(48000, 56000)) / 10000.0;
    }

    // Writes one receivable title and returns its id, which receipts and links need. An empty
    // Value is stored as NULL: a title with no baixa is still open. The due date is 30 days after
    // issue.
    long long tituloReceber(int empresa, const char* origem, Value cliente, Value cobranca,
                            Value especie, Value empenho, double emissao, double valor,
                            Value indice, Value cambio, Value baixa) {
        // Shared by titulosReceber and by the reimbursements in adiantamentos, so the table ends
        // with more rows than c_.titulosReceber.
        const long long id = ++titulosReceber_;
        w_.table("zelto_fin__titulo_receber",
                 "sequencial_titulo_receber, codigo_empresa, codigo_empresa_local, origem, "
                 "numero_titulo,"
                 " codigo_cliente, id_especie_cobranca, sequencial_especie_titulo, codigo_empenho,"
                 " data_emissao, data_vencimento, data_baixa, valor, codigo_indice, "
                 "valor_fechamento_cambio",
                 "titulos a receber")
            .row({id, empresa, empresaLocal(empresa), origem, std::to_string(200000 + id),
                  std::move(cliente), std::move(cobranca), std::move(especie), std::move(empenho),
                  emissao, emissao + 30, std::move(baixa), valor, std::move(indice),
                  std::move(cambio)});
        return id;
    }

    // Writes one receipt of a title. The bank movement is optional and is given when the money
    // came in as an identified credit.
    long long recebimento(long long titulo, double data, double valor, Value movimento = Value()) {
        const long long id = ++recebimentos_;
        // One receipt in ten carries interest on top of valor. The net amount adds the two in
        // whole cents, so 100.10 plus 2.35 is stored as exactly 10245 cents divided by 100.
        const double juros = r_.chance(0.1) ? r_.money(1, 50) : 0.0;
        w_.table("zelto_fin__recebimento_titulo",
                 "id_recebimento_titulo, sequencial_titulo_receber, sequencial_movimento_bancario, "
                 "data,"
                 " valor, valor_juros, valor_desconto, valor_liquido",
                 "recebimentos")
            .row({id, titulo, std::move(movimento), data, valor, juros, 0.0,
                  static_cast<double>(std::llround(valor * 100) + std::llround(juros * 100)) /
                      100.0});
        return id;
    }

    void titulosReceber() {
        const long long total = c_.titulosReceber;
        // At most 30% of the credits are made here, 9,000 of 30,000 at scale 1; creditos makes the
        // rest.
        const long long identificados = std::max(1LL, c_.creditos * 3 / 10);
        for (long long i = 0; i < total; ++i) {
            // Reports every 100,000 titles, moving from 5 towards 30 percent: at title 500,000 of
            // a million it shows 5 + 12 = 17.
            if (i % 100000 == 0)
                step("titulos a receber", 5 + static_cast<int>(25 * i / total));
            const int empresa = this->empresa();
            const double roll = static_cast<double>(r_.below(100));
            // Origins come out as 70% F, 20% O and 10% D. Titles of origin D carry a title type
            // and a commitment, while the other two carry a kind of collection; the columns not
            // used stay NULL.
            const char* origem = roll < 70 ? "F" : (roll < 90 ? "O" : "D");
            const double emissao = day();
            // The value is kept in cents, 50.00 to 20,000.00, because the split into parts and the
            // test for full payment below need exact integers.
            const long long valorCentavos = r_.between(5000, 2000000);
            const double valor = static_cast<double>(valorCentavos) / 100.0;
            Value indice, cambio;
            moeda(indice, cambio);
            Value cobranca, especie, empenho;
            bool devolucao = false;
            if (*origem == 'D') {
                devolucao = r_.chance(0.3);
                // A return is type 2. The rest are type 1 half of the time and otherwise 3 or 4,
                // so over all D titles that is 30% type 2, 35% type 1 and 17.5% each for 3 and 4.
                especie = devolucao ? 2LL : (r_.chance(0.5) ? 1LL : 3 + r_.below(2));
                empenho = static_cast<long long>(r_.pick(codes::kEmpenhosReceber));
            } else {
                cobranca = 1 + r_.below(5);
            }
            // How it was received: in full once (58%), in two parts (14%),
            // partly (8%), or not yet (20%).
            const double how = static_cast<double>(r_.below(100));
            // Receipts to write, as date and cents, in date order.
            std::vector<std::pair<double, long long>> partes;
            if (how < 58) {
                partes.push_back(
                    {emissao + static_cast<double>(r_.between(0, 120)), valorCentavos});
            } else if (how < 72) {
                // The division drops fractions of a cent and the second part takes the remainder,
                // so the two add up to the title: 10001 cents at 33% give 3300 and 6701. The
                // second part is at least one day later, which keeps the list in date order.
                const long long primeira = valorCentavos * r_.between(20, 80) / 100;
                const double d1 = emissao + static_cast<double>(r_.between(0, 60));
                partes.push_back({d1, primeira});
                partes.push_back(
                    {d1 + static_cast<double>(r_.between(1, 60)), valorCentavos - primeira});
            } else if (how < 80) {
                partes.push_back({emissao + static_cast<double>(r_.between(0, 90)),
                                  valorCentavos * r_.between(10, 90) / 100});
            }
            // Receipts after the end of the period are left out. Testing the last part is enough
            // because the list is in date order. A title in two parts may lose the second and stay
            // partly received.
            while (!partes.empty() && partes.back().first > last_)
                partes.pop_back();
            long long recebido = 0;
            for (const auto& p : partes)
                recebido += p.second;
            // The settlement date is that of the last receipt, and is set when the receipts kept
            // cover the title to the cent. Otherwise it stays NULL and the title is open.
            const Value baixa =
                recebido == valorCentavos && !partes.empty() ? Value(partes.back().first) : Value();
            // The title is written before its receipts because they refer to its id.
            const long long id =
                tituloReceber(empresa, origem, 1 + r_.below(c_.clientes), cobranca, especie,
                              empenho, emissao, valor, indice, cambio, baixa);
            for (const auto& [data, centavos] : partes) {
                const double parte = static_cast<double>(centavos) / 100.0;
                // Now and then the money arrived as a credit identified later by this receipt.
                if (creditosCriados_ < identificados && r_.chance(0.012)) {
                    // The bank credit has the date and amount of the receipt and goes to an
                    // account of the title's company. At 1.2% of roughly 940,000 receipts there
                    // are some 11,000 candidates, so the cap of 9,000 is normally reached before
                    // the last titles.
                    const long long mov =
                        movimento(contaDa(empresa), data, true, parte, "CREDITO IDENTIFICADO");
                    const long long receb = recebimento(id, data, parte, mov);
                    const long long credito = ++creditosCriados_;
                    // The credit is identified on the day it arrives and names no customer; the
                    // link row that follows ties it to the receipt.
                    w_.table("zelto_fin__credito_indefinido",
                             "id_credito_indefinido, sequencial_movimento_bancario, "
                             "codigo_cliente, tipo, valor,"
                             " data_identificacao",
                             "creditos")
                        .row({credito, mov, Value(), "I", parte, data});
                    // The credit id also serves as the key of the link row, since a credit made
                    // here has exactly one receipt.
                    w_.rows("zelto_fin__credito_identificado", "creditos")
                        .row({credito, credito, receb});
                } else {
                    recebimento(id, data, parte);
                }
            }
            // A return to a supplier also needs its note and the link from title to note. A title
            // has at most one, so the title id serves as key in both tables.
            if (devolucao) {
                const long long nota = 500000 + id;
                w_.rows("zelto_mat__nota_devolucao", "titulos a receber")
                    .row({id, nota, empresa, 1 + r_.below(c_.fornecedores), emissao, valor});
                w_.rows("zelto_fin__relacionamento_titulo_receber", "titulos a receber")
                    .row({id, id, nota});
            }
        }
    }

    void boletins() {
        step("devolucoes de vendas", 30);
        long long item = 0;
        long long baixa = 0;
        // Items are written while their total is summed in cents, and the settlement is then drawn
        // from that total, so it cannot exceed the items.
        for (long long b = 1; b <= c_.boletins; ++b) {
            const double data = day();
            w_.rows("zelto_ven__boletim_ocorrencia_dev", "devolucoes")
                .row({b, empresa(), 1 + r_.below(c_.clientes), data, "BO-" + std::to_string(b),
                      r_.chance(0.5) ? "PRODUTO AVARIADO" : "DESACORDO COM O PEDIDO"});
            long long total = 0;
            const int itens = static_cast<int>(r_.between(1, 4));
            for (int i = 0; i < itens; ++i) {
                const long long quantidade = r_.between(1, 10);
                const long long unitario = r_.between(500, 50000);
                total += quantidade * unitario;
                w_.rows("zelto_ven__boletim_ocorrencia_dev_item", "devolucoes")
                    .row({++item, b, 1 + r_.below(c_.produtos), quantidade, unitario / 100.0,
                          static_cast<double>(quantidade * unitario) / 100.0});
            }
            // 40% are settled in full, 25% for 10 to 90 percent of the total, and 35% stay without
            // a settlement. A settlement date past the end of the period is moved back to the last
            // day.
            const double how = static_cast<double>(r_.below(100));
            if (how < 65) {
                const long long pago = how < 40 ? total : total * r_.between(10, 90) / 100;
                w_.rows("zelto_ven__boletim_ocorrencia_dev_baixa", "devolucoes")
                    .row({++baixa, b,
                          std::min(last_, data + static_cast<double>(r_.between(1, 60))),
                          static_cast<double>(pago) / 100.0});
            }
        }
    }

    // Builds locations, families with groups, materials, products and then stock with movements.
    // Products and movement costs are both derived from the base cost drawn for each material.
    void estoque() {
        step("estoque", 32);
        for (long long a = 1; a <= c_.almoxarifados; ++a) {
            // Locations go to the companies in turn; at scale 1 each of the ten companies has
            // four.
            const long long empresa = (a - 1) % c_.empresas + 1;
            w_.rows("zelto_mat__almoxarifado", "estoque")
                .row({a,
                      "ALMOXARIFADO " + std::to_string(a) + " - EMPRESA " + std::to_string(empresa),
                      empresa, a % 10 == 0 ? 0 : 1});
        }
        // Families get groups 1 to 5. Materials below draw from the same numbers, apart from the
        // few given group 9, which is not created for a family.
        for (long long f = 1; f <= c_.familias; ++f) {
            w_.rows("zelto_mat__familia", "estoque").row({f, "FAMILIA " + std::to_string(f)});
            for (int g = 1; g <= 5; ++g)
                w_.rows("zelto_mat__grupo", "estoque")
                    .row({f, g, "GRUPO " + std::to_string(f) + "." + std::to_string(g)});
        }
        // Base cost in cents, 1.00 to 500.00, indexed by material number; slot 0 is unused.
        std::vector<long long> custoBase(static_cast<size_t>(c_.materiais + 1));
        static const char* const unidades[] = {"UN", "KG", "CX", "M", "L"};
        for (long long m = 1; m <= c_.materiais; ++m) {
            custoBase[static_cast<size_t>(m)] = r_.between(100, 50000);
            // 1% in a group its family lacks; 5% for direct use; 1% undecided.
            const long long grupo = r_.chance(0.01) ? 9 : 1 + r_.below(5);
            const double roll = static_cast<double>(r_.below(100));
            // An empty Value stands for the undecided case and is stored as NULL, distinct from 0.
            const Value direta = roll < 5 ? Value(1) : (roll < 6 ? Value() : Value(0));
            w_.rows("zelto_mat__material", "estoque")
                .row({m, "MATERIAL " + std::to_string(m), unidades[m % 5],
                      1 + r_.below(c_.familias), grupo, direta});
        }
        for (long long p = 1; p <= c_.produtos; ++p) {
            // The first products pair one to one with the materials, so at scale 1 every material
            // has a product and the last 5,000 products share materials at random.
            const long long material = p <= c_.materiais ? p : 1 + r_.below(c_.materiais);
            // The price is 1.6 times the base cost with fractions of a cent dropped: a base of 101
            // cents gives 161, stored as 1.61.
            w_.rows("zelto_ven__produto", "estoque")
                .row({p, material, "PRODUTO " + std::to_string(p),
                      emReais(custoBase[static_cast<size_t>(material)] * 16 / 10)});
        }
        // Each location stocks its share of the materials, each with five movements.
        const long long porAlmoxarifado =
            std::min(c_.materiais, c_.estoques / c_.almoxarifados + 1);
        std::vector<long long> materiais(static_cast<size_t>(c_.materiais));
        long long linhas = 0;
        long long movimento = 0;
        // The share per location is rounded up by adding 1, so the loop also stops on the row
        // total. At scale 1 the share is 10,001: 39 locations fill it and the last gets 400,000 -
        // 390,039 = 9,961.
        for (long long a = 1; a <= c_.almoxarifados && linhas < c_.estoques; ++a) {
            step("estoque", 32 + static_cast<int>(20 * (a - 1) / c_.almoxarifados));
            const long long empresa = (a - 1) % c_.empresas + 1;
            // Starting again from the ordered list makes a location's choice depend on its own
            // draws and not on the shuffle left by the previous one.
            std::iota(materiais.begin(), materiais.end(), 1);
            for (long long i = 0; i < porAlmoxarifado && linhas < c_.estoques; ++i, ++linhas) {
                // A partial shuffle: position i takes a material from those not yet chosen, so a
                // location has no material twice. The range stays at least 1 because the share is
                // capped at the number of materials.
                const auto j = static_cast<size_t>(i + r_.below(c_.materiais - i));
                std::swap(materiais[static_cast<size_t>(i)], materiais[j]);
                const long long m = materiais[static_cast<size_t>(i)];
                // The stock row goes in with quantity 0; the movements below carry the stock.
                w_.table("zelto_mat__estoque",
                         "codigo_almoxarifado, codigo_material, quantidade, estoque_minimo",
                         "estoque")
                    .row({a, m, 0, static_cast<long long>(r_.between(0, 20))});
                long long saldo = 0;
                double data = first_ + static_cast<double>(r_.below(365));
                for (int k = 0; k < kMovimentosPorEstoque; ++k) {
                    // The first movement is an entry, and so is one that finds the balance at
                    // zero. An exit takes at most the balance, so the stock cannot go negative:
                    // after an entry of 50, an exit is between 1 and 50.
                    const bool entrada = k == 0 || saldo == 0 || r_.chance(0.45);
                    const long long quantidade =
                        entrada ? r_.between(1, 200) : r_.between(1, saldo);
                    saldo += entrada ? quantidade : -quantidade;
                    const long long base = custoBase[static_cast<size_t>(m)];
                    // An entry costs 90 to 110 percent of the base cost, so a base of 1000 cents
                    // gives 9.00 to 11.00. Exits have no cost and store NULL.
                    const Value custo =
                        entrada ? Value(emReais(base * r_.between(90, 110) / 100)) : Value();
                    w_.rows("zelto_mat__movimento_estoque", "movimentos de estoque")
                        .row({++movimento, empresa, a, m, data, entrada ? "E" : "S", quantidade,
                              custo, (entrada ? "NF " : "REQ ") + std::to_string(movimento)});
                    // Dates move forward by at least a day until the cap. With five movements the
                    // last falls at most 364 + 4 * 300 = 1,564 days after first_, inside the
                    // period, so the cap starts to matter if kMovimentosPorEstoque is raised.
                    data = std::min(last_, data + static_cast<double>(r_.between(1, 300)));
                }
            }
        }
    }

    // Writes one payable title and returns its id. Ordinary titles, advances and titles paid with
    // an advance share this method and its numbering. A title is due 28 days after issue, and an
    // empty baixa leaves it open.
    long long tituloPagar(int empresa, const char* origem, const char* situacao,
                          long long fornecedor, Value nota, double emissao, Value baixa,
                          double valor, Value indice, Value cambio) {
        const long long id = ++titulosPagar_;
        w_.table("zelto_fin__titulo_pagar",
                 "sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, origem, "
                 "situacao_aprovacao,"
                 " numero_titulo, codigo_fornecedor, sequencial_nota_entrada, data_emissao, "
                 "data_vencimento,"
                 " data_baixa, valor, codigo_indice, valor_fechamento_cambio",
                 "titulos a pagar")
            .row({id, empresa, empresaLocal(empresa), origem, situacao, std::to_string(300000 + id),
                  fornecedor, std::move(nota), emissao, emissao + 28, std::move(baixa), valor,
                  std::move(indice), std::move(cambio)});
        return id;
    }

    // Writes one payment. It does not touch the title, so the caller has to give tituloPagar a
    // matching baixa when the payment settles it.
    long long transacao(long long titulo, double data, double valor) {
        const long long id = ++transacoes_;
        w_.table("zelto_fin__transacao_titulo_pagar",
                 "id_transacao_titulo_pagar, sequencial_titulo_pagar, data, valor, historico",
                 "titulos a pagar")
            .row({id, titulo, data, valor, "PAGAMENTO"});
        return id;
    }

    void custo(long long titulo, long long empenho, double valor) {
        w_.rows("zelto_fin__custo_titulo_pagar", "rateios")
            .row({++custos_, titulo, empenho, valor});
    }

    void titulosPagar() {
        static const std::vector<int> diversos = {2101, 2102, 2103, 2104, 2105};
        const long long total = c_.titulosPagar;
        for (long long i = 0; i < total; ++i) {
            if (i % 50000 == 0)
                step("titulos a pagar", 55 + static_cast<int>(15 * i / total));
            const int empresa = this->empresa();
            const double roll = static_cast<double>(r_.below(100));
            // Origins come out as 60% N, 25% D and 15% T.
            const char* origem = roll < 60 ? "N" : (roll < 85 ? "D" : "T");
            const double emissao = day();
            const long long centavos = r_.between(10000, 3000000);
            const double valor = static_cast<double>(centavos) / 100.0;
            Value indice = codes::kReal, cambio = 0.0;
            // 3% of the titles are in dollars and, unlike foreign receivables, these always carry
            // a closing rate.
            if (r_.chance(0.03)) {
                indice = codes::kDolar;
                cambio = static_cast<double>(r_.between(48000, 56000)) / 10000.0;
            }
            const double how = static_cast<double>(r_.below(100));
            const double pagamento = emissao + static_cast<double>(r_.between(0, 90));
            // A payment that would fall after the period is not made. Such a title also fails the
            // date test of the partial branch below, so it stays open without any payment. Of the
            // titles with a date in range, 68% are paid in full and 10% in part.
            const bool pago = how < 68 && pagamento <= last_;
            const long long id =
                tituloPagar(empresa, origem, "A", 1 + r_.below(c_.fornecedores), Value(), emissao,
                            pago ? Value(pagamento) : Value(), valor, indice, cambio);
            if (pago)
                transacao(id, pagamento, valor);
            else if (how < 78 && pagamento <= last_)
                transacao(id, pagamento, emReais(centavos * r_.between(10, 90) / 100));
            // Cost allocation: one row, or two splitting the value.
            const long long empenho =
                *origem == 'N' ? (r_.chance(0.85) ? codes::kEmpenhoFornecedores : r_.pick(diversos))
                               : (r_.chance(0.1) ? codes::kEmpenhoFornecedores : r_.pick(diversos));
            // The allocation rows add up to the title's value in both branches.
            if (r_.chance(0.5)) {
                custo(id, empenho, valor);
            } else {
                // The first row takes 30 to 70 percent and the second the remainder in cents, so
                // no cent is lost: 10001 at 50% splits into 5000 and 5001.
                const long long parte = centavos * r_.between(30, 70) / 100;
                custo(id, empenho, static_cast<double>(parte) / 100.0);
                // The second row may land on the same commitment as the first, so a title can have
                // two rows for one commitment.
                custo(id, r_.chance(0.5) ? empenho : r_.pick(diversos),
                      static_cast<double>(centavos - parte) / 100.0);
            }
        }
    }

    // Writes one supplier invoice and returns its id. The entry date follows the issue date by up
    // to five days and is held at the last day of the period.
    long long notaEntrada(int empresa, long long fornecedor, double emissao, double valor) {
        const long long id = ++notas_;
        w_.rows("zelto_mat__nota_entrada", "adiantamentos")
            .row({id, empresa, fornecedor, std::to_string(700000 + id), "1", emissao,
                  std::min(last_, emissao + static_cast<double>(r_.between(0, 5))), valor});
        return id;
    }

    // Supplier advances, each settled in one of the six ways the balance sheet tells apart.
    void adiantamentos() {
        step("adiantamentos a fornecedores", 72);
        long long registro = 0;
        for (long long k = 0; k < c_.adiantamentos; ++k) {
            const int empresa = this->empresa();
            const long long fornecedor = 1 + r_.below(c_.fornecedores);
            // Keeps 120 days free at the end. The invoice of way 4 can come up to 5 + 60 days
            // after the issue of the title, and this way it still falls inside the period.
            const double emissao = first_ + static_cast<double>(r_.below(days_ - 120));
            const double pago = emissao + static_cast<double>(r_.between(0, 5));
            const long long centavos = r_.between(100000, 5000000);
            const double valor = static_cast<double>(centavos) / 100.0;
            // The ways are dealt in turn rather than drawn, so they are evenly filled at any
            // scale: 8,000 advances give 1,334 each for ways 0 and 1 and 1,333 for each of the
            // others.
            const int forma = static_cast<int>(k % 6);
            Value nota;
            // In way 4 the invoice must be written first because the title stores its id. Its
            // value is between half and one and a half times the advance.
            if (forma == 4)
                nota =
                    notaEntrada(empresa, fornecedor, pago + static_cast<double>(r_.between(5, 60)),
                                emReais(centavos * r_.between(50, 150) / 100));
            // The advance itself is a payable title of origin A, already paid in full on the day
            // the money went out. What varies below is how the supplier settles it.
            const long long tp = tituloPagar(empresa, "A", r_.chance(0.02) ? "R" : "A", fornecedor,
                                             nota, emissao, pago, valor, codes::kReal, 0.0);
            transacao(tp, pago, valor);
            // The same number also keys the trip and reimbursement rows, since an advance has at
            // most one of each.
            const long long af = ++registro;
            w_.table("zelto_fin__adiantamento_fornecedor",
                     "id_adiantamento_fornecedor, sequencial_titulo_pagar, codigo_fornecedor, "
                     "codigo_empresa, data,"
                     " valor_adiantamento",
                     "adiantamentos")
                .row({af, tp, fornecedor, empresa, pago, valor});
            if (r_.chance(0.04))
                w_.rows("zelto_ven__adiantamento_viagem", "adiantamentos")
                    .row({af, af, personName(r_), cityOf(r_, nullptr), pago, pago + 4});
            // The part settled is 30 to 100 percent of the advance, so many advances keep a
            // remaining balance. The settlement follows the payment by 10 to 200 days and is held
            // at the last day of the period.
            const long long parte = centavos * r_.between(30, 100) / 100;
            const double depois = std::min(last_, pago + static_cast<double>(r_.between(10, 200)));
            switch (forma) {
            case 0: { // reimbursed by the supplier through a receivable title
                const bool recebido = r_.chance(0.6);
                // The receivable names no customer, because the debtor is the supplier. In four
                // cases out of ten it stays open, and the link to the advance is written all the
                // same.
                const long long tr =
                    tituloReceber(empresa, "O", Value(), 1LL, Value(), Value(), depois,
                                  static_cast<double>(parte) / 100.0, codes::kReal, 0.0,
                                  recebido ? Value(depois) : Value());
                if (recebido)
                    recebimento(tr, depois, static_cast<double>(parte) / 100.0);
                w_.rows("zelto_fin__adiantamento_resarcimento", "adiantamentos")
                    .row({af, af, tr, depois});
                break;
            }
            case 1: { // settled by invoices
                // The settled part is divided equally among one to three invoices, with fractions
                // of a cent dropped: 100.00 over three gives 33.33 each, 99.99 in all.
                const int notas = static_cast<int>(r_.between(1, 3));
                for (int n = 0; n < notas; ++n) {
                    const long long ne = notaEntrada(empresa, fornecedor, depois,
                                                     static_cast<double>(parte) / 100.0);
                    w_.rows("zelto_mat__vencimentos_nota", "adiantamentos")
                        .row({ne, ne, tp, depois + 30, static_cast<double>(parte) / 100.0,
                              emReais(parte / notas)});
                }
                break;
            }
            case 2: { // another title paid with the advance
                // The other title is issued and settled on the same day, by a payment equal to its
                // value. The link row then names the title paid, the advance that paid it and that
                // payment, so all three must exist first.
                const long long tpa =
                    tituloPagar(empresa, "N", "A", fornecedor, Value(), depois, depois,
                                static_cast<double>(parte) / 100.0, codes::kReal, 0.0);
                const long long t = transacao(tpa, depois, static_cast<double>(parte) / 100.0);
                w_.rows("zelto_fin__pagamento_tit_com_adiantamento", "adiantamentos")
                    .row({++pagamentos_, tpa, tp, t, static_cast<double>(parte) / 100.0});
                custo(tpa, codes::kEmpenhoFornecedores, static_cast<double>(parte) / 100.0);
                break;
            }
            // The link to the settlement is the date held as text. About three in ten end with a
            // period, so code that reads the text has to accept both forms.
            case 3: // settled by an occurrence carrying the document date
                w_.rows("zelto_fin__historico_ocorrencia", "adiantamentos")
                    .row({++ocorrencias_, tp, codes::kOcorrenciaAdiantamento, depois,
                          ddmmyyyy(depois) + (r_.chance(0.3) ? "." : ""), "BENCH"});
                break;
            default: // 4: the title's own invoice; 5: still open
                break;
            }
        }
    }

    // Credits of unknown origin: customer advances ('A'), credits to identify
    // ('I') and credits made by mistake ('V').
    void creditos() {
        step("creditos nao identificados", 76);
        long long cheques = 0, devolucoes = 0;
        // Continues from the credits that titulosReceber already made, so the table ends with
        // exactly c_.creditos rows: with 9,000 made there, 21,000 are made here.
        while (creditosCriados_ < c_.creditos) {
            const int empresa = this->empresa();
            const double data = day();
            const double valor = r_.money(50, 15000);
            const long long mov =
                movimento(contaDa(empresa), data, true, valor, "CREDITO NAO IDENTIFICADO");
            const long long id = ++creditosCriados_;
            const double roll = static_cast<double>(r_.below(100));
            const char* tipo = roll < 45 ? "A" : (roll < 85 ? "I" : "V");
            // These stay NULL unless set below: half of the A credits have an identification date,
            // 60% of the V credits a return date, and 3% of all credits made here a reversing
            // user.
            Value identificacao, devolucao, estorno;
            if (*tipo == 'A' && r_.chance(0.5))
                identificacao = std::min(last_, data + static_cast<double>(r_.between(1, 90)));
            if (*tipo == 'V' && r_.chance(0.6))
                devolucao = std::min(last_, data + static_cast<double>(r_.between(1, 30)));
            if (r_.chance(0.03))
                estorno = "BENCH";
            w_.table("zelto_fin__credito_indefinido",
                     "id_credito_indefinido, sequencial_movimento_bancario, codigo_cliente, tipo, "
                     "valor,"
                     " data_identificacao, data_devolucao, usuario_estorno",
                     "creditos")
                .row({id, mov, 1 + r_.below(c_.clientes), tipo, valor, identificacao, devolucao,
                      estorno});
            // Credits made by mistake get neither a cheque nor a refund row. Leaving here also
            // skips the draws below.
            if (*tipo == 'V')
                continue;
            const double how = static_cast<double>(r_.below(100));
            const double depois = std::min(last_, data + static_cast<double>(r_.between(0, 60)));
            // The cheque covers 20 to 100 percent of the credit, rounded to the cent: 123.45 at
            // 33% is 4073.85 cents, stored as 40.74.
            if (how < 25) { // part identified by a post-dated cheque
                w_.rows("zelto_fin__movimento_cheque_pre", "creditos")
                    .row({++cheques, mov, 1 + r_.below(c_.clientes),
                          std::to_string(900000 + cheques), depois, valor,
                          std::round(valor * r_.between(20, 100)) / 100.0});
            } else if (how < 35) { // paid back to whoever sent it
                // The refund is a debit for the full amount, on or after the day of the credit. It
                // may leave from another account of the same company, and it counts towards the
                // total of bank movements.
                const long long volta =
                    movimento(contaDa(empresa), depois, false, valor, "DEVOLUCAO DE CREDITO");
                w_.rows("zelto_fin__credito_identificado_devolucao", "creditos")
                    .row({++devolucoes, id, volta});
            }
        }
    }

    // Fills the bank movements up to c_.movimentosBancarios. The ones made for credits and refunds
    // already count, so this must run after the steps that create them.
    void movimentosBancarios() {
        // Every account opens with a deposit; the rest are day-to-day movements.
        for (long long c = 1; c <= c_.contas && movimentos_ < c_.movimentosBancarios; ++c)
            movimento(c, first_, true, r_.money(50000, 500000), "SALDO INICIAL");
        static const char* const historicos[] = {
            "DEPOSITO",        "TRANSFERENCIA RECEBIDA", "PAGAMENTO FORNECEDOR",
            "TARIFA BANCARIA", "PAGAMENTO DE SALARIOS",  "COBRANCA"};
        while (movimentos_ < c_.movimentosBancarios) {
            const long long conta = 1 + r_.below(c_.contas);
            const bool credito = r_.chance(0.52);
            // The first three descriptions are for money coming in and the last three for money
            // going out, so the offset of 3 keeps the text in line with the direction.
            movimento(conta, day(), credito, r_.money(10, 20000),
                      historicos[r_.below(3) + (credito ? 0 : 3)]);
        }
    }

    // Writes a row for every account on every day, with zeros where nothing moved: 150 * 1826 =
    // 273,900 rows at scale 1. A row holds the day's debits and credits, not a running balance.
    void saldosConta() {
        step("saldos diarios", 88);
        auto& saldo = w_.rows("zelto_fin__saldo_conta", "saldos diarios");
        for (long long c = 1; c <= c_.contas; ++c)
            for (int d = 0; d < days_; ++d) {
                // Must stay the same layout as in movimento, or totals would appear under another
                // account or day.
                const size_t cell = static_cast<size_t>(c - 1) * static_cast<size_t>(days_) +
                                    static_cast<size_t>(d);
                saldo.row({c, first_ + d, static_cast<double>(debitos_[cell]) / 100.0,
                           static_cast<double>(creditos_[cell]) / 100.0});
            }
    }

    Writer w_;
    // One stream for all steps: an extra draw anywhere changes all the data drawn after it, even
    // with the same seed.
    Random r_;
    Counts c_;
    DemoProgress progress_;
    // Dates are day numbers held as double; the difference of two is a number of days.
    double first_, last_;
    int days_;
    // Active accounts by company, at index company number minus 1.
    std::vector<std::vector<long long>> contasPorEmpresa_;
    std::vector<long long> debitos_, creditos_; // cents per account and day
    // Last id used in each table, raised before use so that ids start at 1. They belong to the
    // class and not to one step because several steps write to the same table.
    long long movimentos_ = 0, titulosReceber_ = 0, recebimentos_ = 0, titulosPagar_ = 0,
              transacoes_ = 0, custos_ = 0, notas_ = 0, pagamentos_ = 0, ocorrencias_ = 0,
              creditosCriados_ = 0;
};

} // namespace

// Builds the whole database in one transaction and returns the rows written per group, as the
// writer counted them.
DemoSummary fillScaledDemo(sqlite3* db, double scale, std::uint64_t seed,
                           const DemoPasswords& passwords, const DemoProgress& progress) {
    return inTransaction(db, [&] {
        // Tables come first without indexes, so the bulk load does not have to update an index for
        // each row.
        createTablesForBulkLoad(db);
        ScaledDemo demo(db, scale, seed, progress);
        demo.run(passwords);
        if (progress)
            progress("indices", 90);
        // Indexes are built once over the loaded rows, before the histories are derived from them.
        createSchemaPart(db, SchemaPart::Indexes);
        if (progress)
            progress("historicos", 95);
        deriveHistories(db);
        // Triggers come last, so they do not fire for the rows loaded above or for the derived
        // histories.
        createSchemaPart(db, SchemaPart::Triggers);
        DemoSummary summary;
        summary.groups = demo.writer().counts();
        return summary;
    });
}

} // namespace zelto::server
