// The hand-made demo: four companies and a year (2025) of activity whose
// balance sheet tells a readable story. Every section of the balance sheet
// has rows on 31/12/2025 for the period 01/01/2025 to 31/12/2025: bank
// accounts of every type (one without a type, some emptied during the year),
// open customer titles, sales returns, stock in five locations, supplier
// advances settled in every way, sundry receivables and payables, a purchase
// return, customer advances and credits still to identify.
#include "DemoData.h"
#include "DemoSupport.h"

#include "Schema.h"

#include <map>
#include <utility>

namespace zelto::server {

using namespace demo;

namespace {

// A small Windows bitmap: the company's colour with a lighter band, as its logo.
std::string bitmapLogo(unsigned char red, unsigned char green, unsigned char blue) {
    const int width = 96, height = 48;
    const int rowBytes = width * 3; // already a multiple of four
    const int dataBytes = rowBytes * height;
    // The 54 bytes are a 14-byte file header and a 40-byte info header. With 96 by 48 pixels the
    // data takes 288 * 48 = 13824 bytes, so the string holds 13878. The zero fill matters: header
    // fields not set below stay 0, among them the compression field, where 0 means plain
    // uncompressed pixels.
    std::string bmp(54 + static_cast<size_t>(dataBytes), '\0');
    // Writes a header field lowest byte first, as the bitmap format wants, whatever the byte order
    // of the machine. The file size 13878 is 0x3636 and goes out as 36 36 00 00.
    auto put32 = [&bmp](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bmp.size()));
    // Where the pixels begin. It must agree with the 54 used for the string's size above and for
    // the pixel positions below.
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    // A positive height means that the rows are stored from the bottom up, so y = 0 in the loop
    // below is the lowest line of the picture.
    put32(22, height);
    // Planes and bits per pixel are 16-bit fields. Setting the low byte is enough because the high
    // one is already zero.
    bmp[26] = 1;  // planes
    bmp[28] = 24; // bits per pixel
    put32(34, static_cast<std::uint32_t>(dataBytes));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With whole-number division the band covers y from 17 to 31 and x from 9 to 87, which
            // leaves a coloured frame around it.
            const bool band = y > height / 3 && y < 2 * height / 3 && x > 8 && x < width - 8;
            const size_t at = 54 + static_cast<size_t>(y * rowBytes + x * 3);
            // A 24-bit pixel is stored as blue, green, red, the reverse of the parameter order.
            bmp[at] = static_cast<char>(band ? 255 : blue);
            bmp[at + 1] = static_cast<char>(band ? 255 : green);
            bmp[at + 2] = static_cast<char>(band ? 255 : red);
        }
    return bmp;
}

// Fills one database through a single Writer. The methods that add titles, movements and advances
// return ids that later rows refer to, and each movement of money also adds to dias_, from which
// the day totals are written at the end. Ids come from plain counters that start at zero, so an
// instance expects tables without rows of its own and one call of run.
class HandMadeDemo {
public:
    // The fixed seed makes the drawn amounts, days and cities repeat from run to run. An added,
    // removed or reordered draw shifts the values drawn after it.
    explicit HandMadeDemo(sqlite3* db) : w_(db), r_(2025) {}

    // The order counts in several places. Stock comes before the sales returns, which read product
    // prices back from the database. The day totals come after creditos, the last step that moves
    // money, since a movement made later would be missing from them. The random draws also depend
    // on this order.
    void run(const DemoPasswords& passwords) {
        writeReferenceTables(w_, dateOf(kDemoYear, 1, 1), dateOf(kDemoYear, 12, 31), r_);
        empresas();
        bancos();
        pessoas();
        estoque();
        atividadeDoAno();
        devolucoesDeVendas();
        adiantamentosAFornecedores();
        diversos();
        creditos();
        saldosConta();
        writeUsers(w_,
                   {{"ANA", "Ana Paula Ribeiro", {1, 2, 3, 4}},
                    {"CARLOS", "Carlos Eduardo Lima", {1, 2}},
                    {"BEATRIZ", "Beatriz Nogueira", {3}}},
                   passwords);
    }

    // Lets the caller read the row counts once run has finished.
    Writer& writer() { return w_; }

private:
    static double d(int month, int day) { return dateOf(kDemoYear, month, day); }

    void empresas() {
        struct Empresa {
            int codigo;
            const char* razao;
            const char* fantasia;
            const char* cnpj;
            const char* cidade;
            const char* uf;
            Value logo;
        } const empresas[] = {
            {1, "Comércio de Alimentos Boa Safra Ltda", "Boa Safra", "12.345.678/0001-90",
             "Curitiba", "PR", bitmapLogo(34, 139, 34)},
            {2, "Distribuidora Serra Azul S.A.", "Serra Azul", "23.456.789/0001-01", "Joinville",
             "SC", bitmapLogo(30, 80, 160)},
            {3, "Indústria de Móveis Ipê Ltda", "Móveis Ipê", "34.567.890/0001-12", "Caxias do Sul",
             "RS", Value()},
            {4, "Transportes Rio Claro Ltda", "Rio Claro", "45.678.901/0001-23", "Campinas", "SP",
             Value()},
        };
        // Each company gets its own row and one row of parameters naming the occurrence code for
        // advances, the same code that adiantamentosAFornecedores later uses to settle one.
        for (const Empresa& e : empresas) {
            w_.table("zelto_fis__empresa",
                     "codigo_empresa, razao_social, nome_fantasia, cnpj, cidade, uf", "empresas")
                .row({e.codigo, e.razao, e.fantasia, e.cnpj, e.cidade, e.uf});
            w_.rows("zelto_fin__parametros", "empresas")
                .row({e.codigo, codes::kOcorrenciaAdiantamento});
        }
        // The logos are bitmaps: bytes, not text.
        for (const Empresa& e : empresas) {
            // Companies 3 and 4 carry an empty Value, so their logo column is left untouched by
            // this loop.
            if (e.logo.kind != Value::Text)
                continue;
            // Value has no kind for bytes, and its Text is meant for character data. So the logo
            // is left out of the insert above and written here with a blob binding.
            Statement logo(w_.db(),
                           "UPDATE zelto_fis__empresa SET logotipo = ?1 WHERE codigo_empresa = ?2");
            // The length comes from the string's size, not from a terminator, because a bitmap is
            // full of zero bytes that would cut a C string short.
            logo.bindBlob(1, e.logo.t.data(), static_cast<int>(e.logo.t.size()))
                .bind(2, e.codigo)
                .run();
        }
    }

    void bancos() {
        struct Agencia {
            int id, banco;
            const char* numero;
            const char* nome;
            const char* cidade;
        } const agencias[] = {
            {1, 1, "3041", "CENTRO CURITIBA", "Curitiba"},
            {2, 341, "0512", "BATEL", "Curitiba"},
            {3, 748, "0718", "PORTAO", "Curitiba"},
            {4, 237, "2290", "JOINVILLE CENTRO", "Joinville"},
            {5, 33, "1187", "AMERICA", "Joinville"},
            {6, 756, "4410", "CAXIAS", "Caxias do Sul"},
            {7, 104, "0433", "SAO PELEGRINO", "Caxias do Sul"},
            {8, 1, "2877", "CAMBUI", "Campinas"},
        };
        for (const Agencia& a : agencias)
            w_.table("zelto_fin__agencia",
                     "sequencial_agencia, codigo_banco, numero_agencia, nome, cidade", "contas")
                .row({a.id, a.banco, a.numero, a.nome, a.cidade});
        // The ids are fixed because other code uses them as numbers: the opening balances by
        // position, atividadeDoAno and adiantamento to choose a company's main account, and the
        // movements below. tipo and digito are Values so that they can be NULL.
        struct Conta {
            int id, empresa, agencia;
            Value tipo;
            const char* nome;
            const char* numero;
            Value digito;
            const char* ativa;
        } const contas[] = {
            {1, 1, 1, 1, "BB MOVIMENTO", "45021", "7", "S"},
            {2, 1, 2, 1, "ITAU MOVIMENTO", "08812", "3", "S"},
            {3, 1, 2, 2, "ITAU CDB", "08812", "9", "S"},
            {4, 1, 3, 4, "CAIXA DA LOJA", "0001", Value(), "S"},       // emptied in December
            {5, 1, 3, Value(), "SICREDI CONVENIO", "33104", "2", "S"}, // no account type
            {6, 2, 4, 1, "BRADESCO MOVIMENTO", "77210", "0", "S"},
            {7, 2, 5, 3, "SANTANDER GARANTIDA", "13007", "4", "S"},
            {8, 2, 4, 2, "BRADESCO APLICACAO", "77210", "8", "S"}, // redeemed in full
            {9, 3, 6, 1, "SICOOB MOVIMENTO", "50981", "1", "S"},
            {10, 3, 7, 5, "CAIXA POUPANCA", "00013", "6", "S"},
            {11, 3, 6, 1, "SICOOB ANTIGA", "40001", "5", "N"}, // closed account
            {12, 4, 8, 1, "BB MOVIMENTO", "91544", "X", "S"},
        };
        for (const Conta& c : contas)
            w_.rows("zelto_fin__conta_corrente", "contas")
                .row({c.id, c.empresa, c.agencia, c.tipo, c.nome, c.numero, c.digito, c.ativa, 1});
        // Opening balances on the first business day.
        const double abertura[] = {0,     85000, 42000, 150000, 0, 12500, 61000,
                                   -8000, 0,     38000, 20000,  0, 9500};
        // The array is indexed by account id, so its slot 0 is only a filler. The sign chooses the
        // side and the amount is passed without it: account 7 with -8000 becomes a debit of
        // 8000.00. Accounts 4, 8 and 11 have zero and get no opening movement.
        for (int c = 1; c <= 12; ++c)
            if (abertura[c] != 0)
                movimento(c, d(1, 2), abertura[c] > 0, std::abs(abertura[c]), "SALDO DE ABERTURA");
        // The till of the shop: money in and out all year, emptied to the bank on 30/12.
        movimento(4, d(3, 5), true, 3200.00, "SUPRIMENTO DE CAIXA");
        // The two withdrawals have to add up to the money put in: 1150.40 + 2049.60 = 3200.00.
        // Changing one amount alone leaves the till with a balance at the end of the year.
        movimento(4, d(6, 10), false, 1150.40, "DESPESAS MIUDAS");
        movimento(4, d(12, 30), false, 2049.60, "RECOLHIMENTO AO BANCO");
        // The other side of the withdrawal above, with the same day and amount, so that the
        // transfer does not change the company's total.
        movimento(1, d(12, 30), true, 2049.60, "RECOLHIMENTO DO CAIXA");
        // An investment of the distributor, redeemed in full in November.
        movimento(8, d(2, 3), true, 40000.00, "APLICACAO CDB");
        movimento(8, d(11, 28), false, 40000.00, "RESGATE CDB");
        movimento(6, d(11, 28), true, 40000.00, "RESGATE CDB");
        // Written after the redemption though it is dated earlier. That does no harm to the day
        // totals, which are gathered by date, but it means that movement ids do not follow the
        // calendar.
        movimento(6, d(2, 3), false, 40000.00, "APLICACAO CDB");
        // The secured account of the distributor covered in October.
        movimento(7, d(10, 15), true, 8000.00, "COBERTURA DE SALDO DEVEDOR");
        movimento(6, d(10, 15), false, 8000.00, "COBERTURA DE SALDO DEVEDOR");
        movimento(3, d(6, 30), true, 1820.35, "RENDIMENTO CDB");
        movimento(10, d(6, 30), true, 311.12, "RENDIMENTO POUPANCA");
        movimento(5, d(4, 8), true, 5400.00, "RECEBIMENTO CONVENIO");
    }

    void pessoas() {
        const char* const clientes[] = {
            "Mercado Pinheirinho Ltda",   "Supermercados Vale Verde S.A.",
            "Padaria Pão Dourado ME",     "Restaurante Sabor da Serra Ltda",
            "Hotel Araucária Ltda",       "Casa de Carnes Boi Bom",
            "Empório Santa Felicidade",   "Lojas Lar Feliz S.A.",
            "Decorações Casa Nova Ltda",  "Construtora Horizonte Ltda",
            "Imobiliária Morada Certa",   "Atacadão do Sul Ltda",
            "Importadora Atlântica Inc.",
        };
        // A customer's code is its position in the list plus one. Later methods use these codes
        // directly, for instance 13 for the export sale, so new names belong at the end, with the
        // loop bound raised to match.
        for (int i = 0; i < 13; ++i) {
            std::string uf;
            // uf is passed by pointer and read in the row below, so this call stays a statement of
            // its own ahead of the insert.
            const std::string cidade = cityOf(r_, &uf);
            w_.rows("zelto_fin__cliente", "clientes").row({i + 1, clientes[i], cidade, uf});
        }
        const char* const fornecedores[] = {
            "Cooperativa Agrícola Campos Gerais",
            "Laticínios Serra Gaúcha Ltda",
            "Bebidas Cristal Ltda",
            "Madeireira Tronco Forte Ltda",
            "Ferragens Parafuso de Ouro Ltda",
            "Tintas Arco-Íris S.A.",
            "Transportadora Estrada Real Ltda",
            "Embalagens Bom Pacote Ltda",
        };
        // Suppliers are numbered the same way, and their codes are also fixed in later methods:
        // number 7 stands on the tax, payroll, rent and fee titles of all four companies.
        for (int i = 0; i < 8; ++i) {
            std::string uf;
            const std::string cidade = cityOf(r_, &uf);
            w_.rows("zelto_mat__fornecedor", "fornecedores")
                .row({i + 1, fornecedores[i], cidade, uf});
        }
    }

    void estoque() {
        struct Almoxarifado {
            int codigo;
            const char* nome;
            int empresa;
            int ativo;
        } const almoxarifados[] = {
            {1, "DEPÓSITO CENTRAL CURITIBA", 1, 1},
            {2, "CÂMARA FRIA", 1, 1},
            {3, "CENTRO DE DISTRIBUIÇÃO JOINVILLE", 2, 1},
            {4, "ALMOXARIFADO DE MADEIRAS", 3, 1},
            {5, "EXPEDIÇÃO DE MÓVEIS", 3, 1},
            {6, "DEPÓSITO ANTIGO", 3, 0},
        };
        for (const Almoxarifado& a : almoxarifados)
            w_.rows("zelto_mat__almoxarifado", "estoque")
                .row({a.codigo, a.nome, a.empresa, a.ativo});
        const char* const familias[] = {"ALIMENTOS", "BEBIDAS", "MADEIRAS", "FERRAGENS"};
        // Families are numbered from 1 and each gets groups 1 and 2. Group numbers start again in
        // each family, so a group is identified by the pair, as in (3, 2) for MADEIRAS - DIVERSOS.
        for (int f = 0; f < 4; ++f) {
            w_.rows("zelto_mat__familia", "estoque").row({f + 1, familias[f]});
            for (int g = 1; g <= 2; ++g)
                w_.rows("zelto_mat__grupo", "estoque")
                    .row({f + 1, g,
                          std::string(familias[f]) +
                              (g == 1 ? " - LINHA PRINCIPAL" : " - DIVERSOS")});
        }
        struct Material {
            int codigo;
            const char* descricao;
            const char* unidade;
            int familia, grupo;
            Value direta;
            double custo;
            std::vector<int> almoxarifados;
        } const materiais[] = {
            {1, "ARROZ TIPO 1 5KG", "FD", 1, 1, 0, 18.40, {1}},
            {2, "FEIJÃO CARIOCA 1KG", "FD", 1, 1, 0, 6.15, {1, 3}},
            {3, "QUEIJO MUSSARELA KG", "KG", 1, 2, 0, 27.90, {2}},
            {4, "MANTEIGA 500G", "UN", 1, 2, 0, 14.30, {2, 3}},
            {5, "SUCO DE UVA 1L", "CX", 2, 1, 0, 42.00, {1, 3}},
            {6, "ÁGUA MINERAL 500ML", "FD", 2, 1, 0, 9.80, {1}},
            {7, "TÁBUA DE IPÊ 3M", "UN", 3, 1, 0, 96.50, {4}},
            {8, "COMPENSADO 15MM", "UN", 3, 1, 0, 78.20, {4}},
            {9, "PARAFUSO 4X40 (CENTO)", "CT", 4, 1, 0, 11.75, {4, 5}},
            {10, "DOBRADIÇA CANECO", "UN", 4, 2, 0, 3.90, {5}},
            {11, "MESA DE JANTAR IPÊ", "UN", 3, 2, 0, 1240.00, {5}},
            {12, "LUVAS DE PROTEÇÃO", "PR", 4, 2, 1, 8.50, {4}}, // for direct use: never valued
            {13, "LIXA MADEIRA 120", "FL", 4, 3, 0, 1.20, {4}},  // group missing in its family
        };
        for (const Material& m : materiais) {
            w_.rows("zelto_mat__material", "estoque")
                .row({m.codigo, m.descricao, m.unidade, m.familia, m.grupo, m.direta});
            // The product takes the material's code as its own, which lets devolucoesDeVendas name
            // products by material number. The price is 1.6 times the cost, rounded to cents:
            // 18.40 * 160 = 2944, so 29.44.
            w_.rows("zelto_ven__produto", "estoque")
                .row({m.codigo, m.codigo, m.descricao, std::round(m.custo * 160) / 100});
            for (int a : m.almoxarifados) {
                // Repeats the owners given in the warehouse table above: 1 and 2 belong to company
                // 1, 3 to company 2, 4 and 5 to company 3. A warehouse added there and used by a
                // material needs its case here too.
                const int empresa = a <= 2 ? 1 : (a == 3 ? 2 : 3);
                // Monthly purchases and consumption; prices rise a little over the year.
                long long saldo = 0;
                for (int mes = 1; mes <= 12; ++mes) {
                    const long long entrada = r_.between(20, 80);
                    // The factor is 100 plus the month plus a draw from -3 to 3. For a cost of
                    // 18.40 January lies between 98 and 104 percent, 18.03 to 19.14, and December
                    // between 109 and 115 percent, 20.06 to 21.16. Dividing by 100 after rounding
                    // leaves whole cents.
                    const double custo =
                        std::round(m.custo * (100 + mes + r_.between(-3, 3))) / 100;
                    movimentoEstoque(empresa, a, m.codigo, d(mes, 5), 'E', entrada, custo);
                    saldo += entrada;
                    // Capped at what is in stock, so the balance cannot fall below zero: with 20
                    // on hand and 75 drawn, 20 go out. An issue is still at least 15, because at
                    // least 20 units came in on the 5th of the same month.
                    const long long saida = std::min<long long>(saldo, r_.between(15, 75));
                    // The 0.6 adds a time of day to the date, 14:24, so a comparison with the bare
                    // date of the 20th does not match this row. The issue carries no cost of its
                    // own; only purchases have one.
                    movimentoEstoque(empresa, a, m.codigo, d(mes, 20) + 0.6, 'S', saida, Value());
                    saldo -= saida;
                }
            }
        }
        // A second product of the same table: the balance sheet counts it twice, as the suite does.
        w_.rows("zelto_ven__produto", "estoque")
            .row({14, 11, "MESA DE JANTAR IPÊ - MOSTRUÁRIO", 1690.00});
    }

    void movimentoEstoque(int empresa, int almoxarifado, int material, double data, char tipo,
                          long long quantidade, Value custo) {
        // Raised before the row is built, because the counter gives both the id and the document
        // number: the first purchase is 1 with NF 1001, the first issue 2 with REQ 1002.
        ++movimentosEstoque_;
        w_.rows("zelto_mat__movimento_estoque", "estoque")
            .row({movimentosEstoque_, empresa, almoxarifado, material, data, std::string(1, tipo),
                  quantidade, std::move(custo),
                  (tipo == 'E' ? "NF " : "REQ ") + std::to_string(1000 + movimentosEstoque_)});
    }

    // The one place where bank movements are written, for receipts, payments, transfers and
    // credits alike. valor is passed as a positive amount and credito gives the direction. The
    // returned id links a receipt, payment or credit to its money. A movement inserted elsewhere
    // would not reach the day totals.
    long long movimento(long long conta, double data, bool credito, double valor,
                        const std::string& historico) {
        const long long id = ++movimentos_;
        w_.rows("zelto_fin__movimento_bancario", "movimentos bancarios")
            .row({id, conta, data, credito ? "C" : "D", valor, std::to_string(5000 + id),
                  historico});
        // The cast drops any time of day, so movements of one account on one day share an entry,
        // and a missing entry starts at zero. Amounts are added as whole cents, 2049.60 as 204960,
        // so that long sums do not drift as they would in floating point.
        auto& dia = dias_[{conta, static_cast<long long>(data)}];
        (credito ? dia.second : dia.first) += std::llround(valor * 100);
        return id;
    }

    // Adds an open title due 30 days after issue and returns its id, which receber needs. Parties
    // and classifications are Values because sundry titles have no customer, while sales have no
    // commitment. Without the last two arguments the title is in the national currency with a
    // closing rate of zero.
    long long tituloReceber(int empresa, const char* origem, Value cliente, Value cobranca,
                            Value especie, Value empenho, double emissao, double valor,
                            Value indice = codes::kReal, Value cambio = 0.0) {
        const long long id = ++titulosReceber_;
        w_.table("zelto_fin__titulo_receber",
                 "sequencial_titulo_receber, codigo_empresa, codigo_empresa_local, origem, "
                 "numero_titulo,"
                 " codigo_cliente, id_especie_cobranca, sequencial_especie_titulo, codigo_empenho,"
                 " data_emissao, data_vencimento, valor, codigo_indice, valor_fechamento_cambio",
                 "titulos a receber")
            .row({id, empresa, empresa, origem, std::to_string(10000 + id) + "/1",
                  std::move(cliente), std::move(cobranca), std::move(especie), std::move(empenho),
                  emissao, emissao + 30, valor, std::move(indice), std::move(cambio)});
        return id;
    }

    // A receipt into the company's main account; settles the title when it completes it.
    long long receber(long long titulo, double data, double valor, long long conta, bool quita) {
        // The movement is written first because the receipt row holds its id.
        const long long mov =
            movimento(conta, data, true, valor, "RECEBIMENTO TITULO " + std::to_string(titulo));
        const long long id = ++recebimentos_;
        w_.table("zelto_fin__recebimento_titulo",
                 "id_recebimento_titulo, sequencial_titulo_receber, sequencial_movimento_bancario, "
                 "data, valor,"
                 " valor_liquido",
                 "titulos a receber")
            .row({id, titulo, mov, data, valor, valor});
        // The caller decides whether the title is complete; the amounts received are not compared
        // with its value. With quita false the settlement date stays unset and the title remains
        // open.
        if (quita) {
            Statement s(w_.db(), "UPDATE zelto_fin__titulo_receber SET data_baixa = ?1 WHERE "
                                 "sequencial_titulo_receber = ?2");
            s.bind(1, data).bind(2, titulo).run();
        }
        return id;
    }

    // The payable counterpart: approved from the start and due after 28 days. It writes no cost
    // line, so a caller that wants the title allocated to a commitment must call custo with the id
    // returned here. nota links the title to an incoming invoice that already exists.
    long long tituloPagar(int empresa, const char* origem, long long fornecedor, double emissao,
                          double valor, Value nota = Value()) {
        const long long id = ++titulosPagar_;
        w_.table("zelto_fin__titulo_pagar",
                 "sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, origem, "
                 "situacao_aprovacao,"
                 " numero_titulo, codigo_fornecedor, sequencial_nota_entrada, data_emissao, "
                 "data_vencimento, valor,"
                 " codigo_indice, valor_fechamento_cambio",
                 "titulos a pagar")
            .row({id, empresa, empresa, origem, "A", std::to_string(20000 + id), fornecedor,
                  std::move(nota), emissao, emissao + 28, valor, codes::kReal, 0.0});
        return id;
    }

    // Mirrors receber with a debit instead of a credit. The account is the caller's choice and is
    // not checked against the company of the title.
    long long pagar(long long titulo, double data, double valor, long long conta, bool quita) {
        const long long mov =
            movimento(conta, data, false, valor, "PAGAMENTO TITULO " + std::to_string(titulo));
        const long long id = ++transacoes_;
        w_.table("zelto_fin__transacao_titulo_pagar",
                 "id_transacao_titulo_pagar, sequencial_titulo_pagar, data, valor, "
                 "sequencial_movimento_bancario,"
                 " historico",
                 "titulos a pagar")
            .row({id, titulo, data, valor, mov, "PAGAMENTO"});
        if (quita) {
            Statement s(w_.db(), "UPDATE zelto_fin__titulo_pagar SET data_baixa = ?1 WHERE "
                                 "sequencial_titulo_pagar = ?2");
            s.bind(1, data).bind(2, titulo).run();
        }
        return id;
    }

    // Allocates part of a payable to a commitment. A title may have several lines, and the callers
    // choose amounts that add up to its value.
    void custo(long long titulo, int empenho, double valor) {
        w_.rows("zelto_fin__custo_titulo_pagar", "titulos a pagar")
            .row({++custos_, titulo, empenho, valor});
    }

    // Sales, purchases and monthly obligations of the three trading companies.
    void atividadeDoAno() {
        // These three tables are indexed by company number, so slot 0 is a filler. pick reads an
        // element without checking for an empty list, so each company from 1 to 4 needs at least
        // one customer and one supplier.
        const int contaPrincipal[] = {0, 1, 6, 9, 12};
        const std::vector<int> clientesDa[] = {
            {}, {1, 2, 3, 4, 5, 6, 7}, {2, 8, 12, 13}, {8, 9, 10, 11}, {12, 10}};
        const std::vector<int> fornecedoresDa[] = {{}, {1, 2, 3, 8}, {2, 3, 7}, {4, 5, 6}, {7}};
        for (int empresa = 1; empresa <= 4; ++empresa) {
            const int conta = contaPrincipal[empresa];
            const int vendas = empresa == 4 ? 3 : 8;
            for (int mes = 1; mes <= 12; ++mes) {
                for (int v = 0; v < vendas; ++v) {
                    // Days stop at 28 so that the date exists in February as well.
                    const double emissao = d(mes, static_cast<int>(r_.between(1, 28)));
                    const double valor = r_.money(1500, 12500);
                    // Drawn in a statement of its own. The order in which function arguments are
                    // evaluated is not fixed, so two draws within the call below could give
                    // different data from one compiler to another.
                    const long long cobranca = 1 + r_.below(4);
                    // The third sale of every three has origin O and the others F. With eight
                    // sales a month that makes two with O, at v = 2 and v = 5; company 4 with
                    // three sales has one.
                    const long long t =
                        tituloReceber(empresa, v % 3 == 2 ? "O" : "F",
                                      static_cast<long long>(r_.pick(clientesDa[empresa])),
                                      cobranca, Value(), Value(), emissao, valor);
                    // Most customers pay within the month; the last sales of the year are still
                    // open.
                    const double pagamento = emissao + static_cast<double>(r_.between(10, 45));
                    // The chance is drawn only when the payment date falls within the year, so
                    // changing the dates also changes the later draws. A sale issued from 22
                    // December on stays open, since even the shortest delay of ten days ends in
                    // January.
                    if (pagamento <= d(12, 31) && r_.chance(0.9)) {
                        if (r_.chance(0.15)) { // paid in two parts, the second one still due
                            // Half the value rounded to cents: 3000.00 * 50 / 100 = 1500.00. Only
                            // this first part is booked, so the title keeps a balance.
                            receber(t, pagamento, std::round(valor * 50) / 100, conta, false);
                        } else {
                            receber(t, pagamento, valor, conta, true);
                        }
                    }
                }
                // Purchases from suppliers, allocated to the goods commitment.
                for (int c = 0; c < (empresa == 4 ? 1 : 3); ++c) {
                    const double emissao = d(mes, static_cast<int>(r_.between(1, 28)));
                    const double valor = r_.money(1500, 9000);
                    const long long t =
                        tituloPagar(empresa, "N", r_.pick(fornecedoresDa[empresa]), emissao, valor);
                    custo(t, codes::kEmpenhoFornecedores, valor);
                    // Payment falls on the due date that tituloPagar sets, 28 days after issue. A
                    // purchase of 3 December is still paid on the 31st; one of the 4th stays open.
                    const double pagamento = emissao + 28;
                    if (pagamento <= d(12, 31))
                        pagar(t, pagamento, valor, conta, true);
                }
                // Taxes and payroll: sundry payables, paid the month after.
                const double icms = r_.money(900, 4200);
                const long long imposto = tituloPagar(empresa, "T", 7, d(mes, 10), icms);
                custo(imposto, 2101, icms);
                // December's title would be paid in January, outside the year, so it remains as a
                // liability at the closing date. The payroll below works the same way.
                if (mes < 12)
                    pagar(imposto, d(mes + 1, 10), icms, conta, true);
                const double folha = empresa == 4 ? r_.money(2500, 5000) : r_.money(5000, 12000);
                const long long salarios = tituloPagar(empresa, "D", 7, d(mes, 28), folha);
                // Charges are 28 percent of the payroll, rounded to cents. The salary line takes
                // the rest instead of its own percentage, so the two lines add up to the title:
                // 10000.00 gives 2800.00 and 7200.00.
                const double encargos = std::round(folha * 28) / 100;
                custo(salarios, 2102, folha - encargos);
                custo(salarios, 2101, encargos);
                if (mes < 12)
                    pagar(salarios, d(mes + 1, 5), folha, conta, true);
            }
            // The rent of the head office, a commitment of an administrative group: not a liability
            // line.
            const long long aluguel = tituloPagar(empresa, "D", 7, d(12, 1), 4500.00);
            // The title is not paid, so it is open at the end of the year and puts this commitment
            // to the test.
            custo(aluguel, 2103, 4500.00);
            // Municipal fees without an accounting account.
            const long long taxas = tituloPagar(empresa, "T", 7, d(12, 15), 380.00);
            // Commitment 2105 lies outside codes::kEmpenhosPagar, which ends at 2104. This title
            // stays open too.
            custo(taxas, 2105, 380.00);
        }
        // An export sale in dollars at a closing rate, half received.
        const long long exportacao = tituloReceber(2, "F", 13LL, 2LL, Value(), Value(), d(11, 20),
                                                   12000.00, codes::kDolar, 5.3120);
        receber(exportacao, d(12, 18), 6000.00, 6, false);
    }

    void devolucoesDeVendas() {
        struct Boletim {
            int id, empresa, cliente;
            double data;
            const char* motivo;
            std::vector<std::pair<int, int>> itens; // product, quantity
            double devolvido;                       // already given back
        } const boletins[] = {
            {1, 1, 2, d(10, 14), "PRODUTO COM VALIDADE VENCIDA", {{3, 4}, {4, 10}}, 0.0},
            {2, 1, 5, d(11, 3), "AVARIA NO TRANSPORTE", {{5, 2}}, 0.0},
            {3, 3, 9, d(11, 25), "DESACORDO COM O PEDIDO", {{11, 1}}, 500.00},
            {4, 2, 8, d(9, 9), "DEVOLUÇÃO INTEGRAL", {{2, 30}}, 289.05}, // settled: no balance
        };
        // Both counters run on across the reports, so item and refund ids do not start again with
        // each one.
        long long item = 0, baixa = 0;
        for (const Boletim& b : boletins) {
            w_.rows("zelto_ven__boletim_ocorrencia_dev", "devolucoes")
                .row({b.id, b.empresa, b.cliente, b.data, "BO-2025-" + std::to_string(b.id),
                      b.motivo});
            // The unit price is read from the product table as estoque left it. Product 11 is
            // found at 1984.00, not at the 1690.00 of product 14, which shares its material.
            for (const auto& [produto, quantidade] : b.itens) {
                // The unit price is brought to whole cents and multiplied as an integer, so the
                // line total equals unit price times quantity exactly: 4464 cents * 4 = 17856, or
                // 178.56 for product 3.
                const double unitario = std::round(precoDe(produto) * 100) / 100;
                w_.rows("zelto_ven__boletim_ocorrencia_dev_item", "devolucoes")
                    .row({++item, b.id, produto, quantidade, unitario,
                          static_cast<double>(std::llround(unitario * 100) * quantidade) / 100.0});
            }
            // A refund row is written only when something was given back, dated ten days after the
            // report.
            if (b.devolvido > 0)
                w_.rows("zelto_ven__boletim_ocorrencia_dev_baixa", "devolucoes")
                    .row({++baixa, b.id, b.data + 10, b.devolvido});
        }
    }

    // Finds the price by product id on the same connection, so rows of the transaction still in
    // progress are visible. An unknown product gives 0.0 rather than an error, and a return item
    // would then be worth nothing.
    double precoDe(int produto) {
        Statement s(w_.db(),
                    "SELECT preco_venda FROM zelto_ven__produto WHERE sequencial_produto = ?1");
        s.bind(1, produto);
        return s.step() ? s.real(0) : 0.0;
    }

    // Adds an incoming invoice, entered two days after its issue, and returns its id for the
    // titles or due dates that refer to it.
    long long notaEntrada(int empresa, long long fornecedor, double emissao, double valor) {
        const long long id = ++notas_;
        w_.rows("zelto_mat__nota_entrada", "adiantamentos")
            .row({id, empresa, fornecedor, std::to_string(88000 + id), "1", emissao, emissao + 2,
                  valor});
        return id;
    }

    // An advance is a payable of origin A paid in full on the day it is made, plus a row that
    // marks it as an advance. The result is the id of the payable title, not of the advance; the
    // advance's own id can be read from adiantamentos_ until the next call.
    long long adiantamento(int empresa, long long fornecedor, double data, double valor,
                           Value nota = Value()) {
        const long long tp = tituloPagar(empresa, "A", fornecedor, data, valor, std::move(nota));
        // Chooses the main account for companies 1 to 3. Any other number falls through to account
        // 1, which belongs to company 1, so another company needs a case here first.
        pagar(tp, data, valor, empresa == 3 ? 9 : (empresa == 2 ? 6 : 1), true);
        const long long af = ++adiantamentos_;
        w_.table("zelto_fin__adiantamento_fornecedor",
                 "id_adiantamento_fornecedor, sequencial_titulo_pagar, codigo_fornecedor, "
                 "codigo_empresa, data,"
                 " valor_adiantamento, observacao",
                 "adiantamentos")
            .row({af, tp, fornecedor, empresa, data, valor, "ADIANTAMENTO PARA COMPRA"});
        return tp;
    }

    // Six advances to suppliers, one settled in each way, and a trip.
    void adiantamentosAFornecedores() {
        // 1. Part reimbursed by the supplier through a receivable title.
        const long long a1 = adiantamento(1, 2, d(3, 10), 6000.00);
        // The supplier's repayment is a receivable without a customer, received in full: 2500.00
        // of the 6000.00 advanced. The row that ties it to the advance uses adiantamentos_, so no
        // other advance may be created in between.
        const long long tr =
            tituloReceber(1, "O", Value(), 1LL, Value(), Value(), d(5, 2), 2500.00);
        receber(tr, d(5, 20), 2500.00, 1, true);
        w_.rows("zelto_fin__adiantamento_resarcimento", "adiantamentos")
            .row({1, adiantamentos_, tr, d(5, 2)});
        (void)a1;
        // 2. Settled by two invoices of the supplier, one still to come.
        const long long a2 = adiantamento(3, 4, d(8, 4), 15000.00);
        // Invoices of 12 September and 12 October, 5200.00 each, use 10400.00 of the advance and
        // leave 4600.00. The due-date rows refer to the advance by its title id.
        for (int i = 0; i < 2; ++i) {
            const long long ne = notaEntrada(3, 4, d(9 + i, 12), 5200.00);
            w_.rows("zelto_mat__vencimentos_nota", "adiantamentos")
                .row({ne, ne, a2, d(9 + i, 12) + 30, 5200.00, 5200.00});
        }
        // 3. Used to pay another title of the same supplier.
        const long long a3 = adiantamento(2, 3, d(6, 16), 9000.00);
        const long long outro = tituloPagar(2, "N", 3, d(7, 1), 4000.00);
        custo(outro, codes::kEmpenhoFornecedores, 4000.00);
        // Written by hand instead of through pagar, because no money leaves the bank: a call of
        // pagar would add a movement and a debit to the day totals. The row therefore names no
        // movement.
        const long long t = ++transacoes_;
        w_.table("zelto_fin__transacao_titulo_pagar",
                 "id_transacao_titulo_pagar, sequencial_titulo_pagar, data, valor, historico",
                 "titulos a pagar")
            .row({t, outro, d(7, 29), 4000.00, "COMPENSADO COM ADIANTAMENTO"});
        // As pagar is not used, the settlement date has to be set here. The offset takes 4000.00
        // of the 9000.00 advanced and leaves 5000.00.
        Statement quita(w_.db(), "UPDATE zelto_fin__titulo_pagar SET data_baixa = ?1 WHERE "
                                 "sequencial_titulo_pagar = ?2");
        quita.bind(1, d(7, 29)).bind(2, outro).run();
        w_.rows("zelto_fin__pagamento_tit_com_adiantamento", "adiantamentos")
            .row({1, outro, a3, t, 4000.00});
        // 4. Settled by an occurrence that records the document date.
        const long long a4 = adiantamento(1, 1, d(4, 22), 3500.00);
        // The day appears twice, as the date d(6, 2) and inside the text 02/06/2025, day first.
        // The two have to be changed together.
        w_.rows("zelto_fin__historico_ocorrencia", "adiantamentos")
            .row({1, a4, codes::kOcorrenciaAdiantamento, d(6, 2), "02/06/2025.", "ANA"});
        // 5. Settled by the title's own invoice, smaller than the advance.
        const long long nota = notaEntrada(3, 5, d(10, 6), 2750.80);
        adiantamento(3, 5, d(9, 30), 4000.00, nota);
        // 6. Paid in December, nothing settled yet.
        adiantamento(2, 7, d(12, 12), 7300.00);
        // A trip paid as an advance: a travel advance, not a supplier's.
        adiantamento(1, 7, d(11, 10), 1800.00);
        // adiantamentos_ still holds the id of the advance made just above, the seventh, which
        // links the trip to it.
        w_.rows("zelto_ven__adiantamento_viagem", "adiantamentos")
            .row({1, adiantamentos_, "Carlos Eduardo Lima", "São Paulo", d(11, 17), d(11, 21)});
    }

    // Sundry receivables and a purchase return.
    void diversos() {
        // A loan to a partner, half repaid.
        const long long emprestimo =
            tituloReceber(1, "D", Value(), Value(), 3LL, 1101LL, d(2, 14), 20000.00);
        // Leaves 10000.00 of the loan outstanding, so the title must not be marked as settled.
        receber(emprestimo, d(8, 14), 10000.00, 1, false);
        // This title and the next get no receipt and so are open in full on 31 December.
        tituloReceber(3, "D", Value(), Value(), 4LL, 1102LL, d(12, 5), 3200.00); // salary advances
        tituloReceber(2, "D", Value(), Value(), 1LL, 1103LL, d(7, 22),
                      1450.75); // insurance refund due
        // Goods sent back to a supplier: the credit is a receivable linked to the return note.
        const long long devolucao =
            tituloReceber(1, "D", Value(), Value(), 2LL, 1103LL, d(11, 12), 2380.40);
        // The note number 770001 is the link: it appears here and again in the relation row below,
        // next to the id of the receivable.
        w_.rows("zelto_mat__nota_devolucao", "titulos a receber")
            .row({1, 770001, 1, 2, d(11, 12), 2380.40});
        w_.rows("zelto_fin__relacionamento_titulo_receber", "titulos a receber")
            .row({1, devolucao, 770001});
    }

    // Customer advances and credits of unknown origin in the bank.
    void creditos() {
        // Books the money in the bank and then records the credit that points to it. The caller
        // chooses the credit's id because later rows name it directly, while the result is the id
        // of the bank movement, which the cheque rows need. The dates of identification and return
        // are only stored; the rows that back them are written separately.
        auto credito = [this](long long id, long long conta, double data, const char* tipo,
                              double valor, Value cliente, Value identificacao, Value devolucao) {
            const long long mov = movimento(conta, data, true, valor, "CREDITO EM CONTA");
            w_.table("zelto_fin__credito_indefinido",
                     "id_credito_indefinido, sequencial_movimento_bancario, codigo_cliente, tipo, "
                     "valor,"
                     " data_identificacao, data_devolucao",
                     "creditos")
                .row({id, mov, std::move(cliente), tipo, valor, std::move(identificacao),
                      std::move(devolucao)});
            return mov;
        };
        // Customer advances: one waiting for its order, one partly used by a cheque.
        credito(1, 1, d(11, 25), "A", 5000.00, 4LL, Value(), Value());
        // The cheque row below takes 1200.00 of this credit by its movement id and leaves 2000.00
        // as an advance.
        const long long adiantado = credito(2, 6, d(12, 2), "A", 3200.00, 12LL, Value(), Value());
        w_.rows("zelto_fin__movimento_cheque_pre", "creditos")
            .row({1, adiantado, 12, "001245", d(12, 10), 1200.00, 1200.00});
        // Credits to identify: one fully identified by a receipt, one in part by a cheque, one
        // untouched.
        const long long identificado =
            credito(3, 9, d(10, 8), "I", 2150.00, Value(), d(10, 20), Value());
        const long long titulo =
            tituloReceber(3, "F", 9LL, 2LL, Value(), Value(), d(9, 20), 2150.00);
        // Not done through receber, which would book the 2150.00 a second time. The money came in
        // on 8 October with the credit, so the receipt reuses that movement.
        const long long rec = ++recebimentos_;
        w_.table("zelto_fin__recebimento_titulo",
                 "id_recebimento_titulo, sequencial_titulo_receber, sequencial_movimento_bancario, "
                 "data, valor,"
                 " valor_liquido",
                 "titulos a receber")
            .row({rec, titulo, identificado, d(10, 20), 2150.00, 2150.00});
        // The title still has to be closed by hand, on the day the credit was identified.
        Statement quita(w_.db(), "UPDATE zelto_fin__titulo_receber SET data_baixa = ?1 WHERE "
                                 "sequencial_titulo_receber = ?2");
        quita.bind(1, d(10, 20)).bind(2, titulo).run();
        // The 3 is the id given to the credit above; rec is the receipt that explains it.
        w_.rows("zelto_fin__credito_identificado", "creditos").row({1, 3, rec});
        // The cheque of 875.50 below explains part of this credit, and 1000.00 remains to be
        // identified.
        const long long parcial = credito(4, 1, d(11, 30), "I", 1875.50, Value(), Value(), Value());
        w_.rows("zelto_fin__movimento_cheque_pre", "creditos")
            .row({2, parcial, 6, "000387", d(12, 15), 875.50, 875.50});
        credito(5, 6, d(12, 19), "I", 640.00, Value(), Value(), Value());
        // Deposited by mistake: one returned in December, one still to return.
        const long long devolvido = credito(6, 2, d(9, 3), "V", 990.00, Value(), Value(), d(9, 12));
        (void)devolvido;
        // The return is a debit on the same account, for the same amount and on the day stored as
        // the credit's return date. The next row joins it to credit 6.
        const long long volta = movimento(2, d(9, 12), false, 990.00, "DEVOLUCAO DE CREDITO");
        w_.rows("zelto_fin__credito_identificado_devolucao", "creditos").row({1, 6, volta});
        credito(7, 12, d(12, 22), "V", 410.00, Value(), Value(), Value());
    }

    // The day totals of every account, from its movements.
    void saldosConta() {
        // Writes one row for each account and day with movement, in order of account and then
        // date. The two amounts are that day's debits and credits, not a running balance, and the
        // cents become currency units only here. A second call would write the rows again.
        for (const auto& [key, totais] : dias_)
            w_.rows("zelto_fin__saldo_conta", "movimentos bancarios")
                .row({key.first, static_cast<double>(key.second),
                      static_cast<double>(totais.first) / 100.0,
                      static_cast<double>(totais.second) / 100.0});
    }

    // Declared before r_, and both are built in that order by the constructor.
    Writer w_;
    Random r_;
    // Keyed by account and whole day number. In each value first is the debit and second the
    // credit, the order in which saldosConta writes them.
    std::map<std::pair<long long, long long>, std::pair<long long, long long>>
        dias_; // debit, credit cents
    // Each counter holds the last id given out, with 0 for none yet. Ids are taken by raising it
    // first, so they begin at 1. recebimentos_ and transacoes_ are also raised outside receber and
    // pagar, where a row is written by hand.
    long long movimentos_ = 0, movimentosEstoque_ = 0, titulosReceber_ = 0, recebimentos_ = 0,
              titulosPagar_ = 0, transacoes_ = 0, custos_ = 0, notas_ = 0, adiantamentos_ = 0;
};

} // namespace

// Creates the schema first, because SQLite can prepare an insert only for a table that exists. All
// the rows are then written within one transaction.
DemoSummary fillHandMadeDemo(sqlite3* db, const DemoPasswords& passwords) {
    createSchema(db);
    return inTransaction(db, [&] {
        HandMadeDemo demo(db);
        demo.run(passwords);
        DemoSummary summary;
        // Read inside the transaction, while the demo and its Writer still exist; both end with
        // this function body.
        summary.groups = demo.writer().counts();
        return summary;
    });
}

} // namespace zelto::server
