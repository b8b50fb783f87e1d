/*
 * Builds a demo database in a temporary file and moves it into place when it is complete, and
 * supplies the pieces its content is written with. Rows go through a Writer, which keeps one
 * prepared INSERT per table and column list and groups them for the final summary. Users, lookup
 * rows and random names are written or drawn on top of it. Every connection must come from
 * openDatabase, since the triggers and deriveHistories call an SQL function registered there.
 * writeDemoDatabase drives the whole path: open, fill, gather statistics, close, rename, and on
 * failure delete the temporary file.
 */
#include "DemoSupport.h"
#include "DemoData.h"

#include "Millionths.h"
#include "Schema.h"

#include "platform/db/sqlite/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <stdexcept>
#include <stdio.h>
#include <unistd.h>

namespace zelto::server {

namespace demo {

// Prepares one INSERT that is reused for every row. The table and column names are pasted into the
// text, because SQL parameters can stand only for values. The counter belongs to the caller and
// must outlive this object.
TableWriter::TableWriter(sqlite3* db, const std::string& table, const std::string& columns,
                         int count, long long* counter)
    : statement_(db,
                 [&] {
                     std::string sql = "INSERT INTO " + table + " (" + columns + ") VALUES (";
                     // The first mark has no comma before it: a count of 3 gives "VALUES (?,?,?)".
                     for (int i = 0; i < count; ++i)
                         sql += i ? ",?" : "?";
                     return sql + ")";
                 }()),
      counter_(counter) {}

// Values are bound by position, so the list must hold one value per column, in the order of the
// column list given to the constructor.
void TableWriter::row(std::initializer_list<Value> values) {
    int index = 0;
    for (const Value& v : values) {
        // SQLite numbers its parameters from 1, hence the increment before the binding.
        ++index;
        switch (v.kind) {
        case Value::Null:
            statement_.bindNull(index);
            break;
        case Value::Int:
            statement_.bind(index, static_cast<sqlite3_int64>(v.i));
            break;
        case Value::Real:
            statement_.bind(index, v.r);
            break;
        case Value::Text:
            statement_.bind(index, std::string_view(v.t));
            break;
        }
    }
    // The statement runs while the caller's list, and any text it points to, is still alive. The
    // counter moves only after that, so an insert that throws is not counted.
    statement_.run();
    ++*counter_;
}

// The one column list of each table both demos fill; a row gives its values
// in this order.
const std::map<std::string, std::string>& demoColumns() {
    // Built on the first call and kept for the life of the program, so the references handed out
    // stay valid.
    static const std::map<std::string, std::string> columns = {
        {"zelto_fin__adiantamento_resarcimento",
         "id_adiantamento_resarcimento, id_adiantamento_fornecedor, sequencial_titulo_receber, "
         "data"},
        {"zelto_fin__cliente", "codigo_cliente, razao_social, cidade, uf"},
        {"zelto_fin__conta_corrente",
         "sequencial_conta_corrente, codigo_empresa, sequencial_agencia, id_tipo_conta, nome, "
         "numero_conta, digito, ativa, incide_fluxo"},
        {"zelto_fin__credito_identificado",
         "id_credito_identificado, id_credito_indefinido, id_recebimento_titulo"},
        {"zelto_fin__credito_identificado_devolucao",
         "id_credito_identificado_devolucao, id_credito_indefinido, sequencial_movimento_bancario"},
        {"zelto_fin__custo_titulo_pagar",
         "id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_empenho, valor"},
        {"zelto_fin__historico_ocorrencia", "id_historico_ocorrencia, sequencial_titulo_pagar, "
                                            "id_ocorrencia_pagar, data, complemento, usuario"},
        {"zelto_fin__movimento_bancario",
         "sequencial_movimento_bancario, sequencial_conta_corrente, data, tipo, valor, documento, "
         "historico"},
        {"zelto_fin__movimento_cheque_pre",
         "id_movimento_cheque_pre, sequencial_movimento_bancario, codigo_cliente, numero_cheque, "
         "data, valor, valor_liquido"},
        {"zelto_fin__pagamento_tit_com_adiantamento",
         "id_pagamento_tit_com_adiantamento, sequencial_titulo_pagar, "
         "sequencial_titulo_adiantamento, id_transacao_titulo_pagar, valor_pago"},
        {"zelto_fin__parametros", "codigo_empresa, ocorrencia_adiantamento"},
        {"zelto_fin__relacionamento_titulo_receber",
         "id_relacionamento, sequencial_titulo_receber, sequencial_nota_saida"},
        {"zelto_fin__saldo_conta", "sequencial_conta_corrente, data, valor_debito, valor_credito"},
        {"zelto_mat__almoxarifado", "codigo_almoxarifado, nome, codigo_empresa, ativo"},
        {"zelto_mat__familia", "codigo_familia, descricao"},
        {"zelto_mat__fornecedor", "codigo_fornecedor, razao_social, cidade, uf"},
        {"zelto_mat__grupo", "codigo_familia, codigo_grupo, descricao"},
        {"zelto_mat__material",
         "codigo_material, descricao, unidade, codigo_familia, codigo_grupo, aplicacao_direta"},
        {"zelto_mat__movimento_estoque",
         "sequencial_movimento_estoque, codigo_empresa, codigo_almoxarifado, codigo_material, "
         "data, tipo, quantidade, custo_unitario, documento"},
        {"zelto_mat__nota_devolucao",
         "sequencial_nota_devolucao, sequencial_nota_saida, codigo_empresa, codigo_fornecedor, "
         "data_emissao, valor_total"},
        {"zelto_mat__nota_entrada", "sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, "
                                    "numero_nota, serie, data_emissao, data_entrada, valor_total"},
        {"zelto_mat__vencimentos_nota",
         "id_vencimento_nota, sequencial_nota_entrada, sequencial_titulo_pagar, data_vencimento, "
         "valor, valor_pago"},
        {"zelto_ven__adiantamento_viagem", "id_adiantamento_viagem, id_adiantamento_fornecedor, "
                                           "viajante, destino, data_saida, data_retorno"},
        {"zelto_ven__boletim_ocorrencia_dev",
         "id_boletim_ocorrencia_dev, codigo_empresa, codigo_cliente, data, numero_boletim, motivo"},
        {"zelto_ven__boletim_ocorrencia_dev_baixa",
         "id_boletim_ocorrencia_dev_baixa, id_boletim_ocorrencia_dev, data, valor"},
        {"zelto_ven__boletim_ocorrencia_dev_item",
         "id_boletim_ocorrencia_dev_item, id_boletim_ocorrencia_dev, sequencial_produto, "
         "quantidade, valor_unitario, valor_total"},
        {"zelto_ven__produto", "sequencial_produto, codigo_material, descricao, preco_venda"},
    };
    return columns;
}

// Goes through table() with the shared column list, so it finds the same prepared statement as a
// direct call with that list would. A table without an entry is a mistake in the calling code
// rather than bad data, hence logic_error.
TableWriter& Writer::rows(const std::string& table, const std::string& groupName) {
    const auto& columns = demoColumns();
    const auto it = columns.find(table);
    if (it == columns.end())
        throw std::logic_error("no demo column list for " + table);
    return this->table(table, it->second, groupName);
}

// Returns the writer for a table and column list, preparing it on first use. The group name counts
// only on that first call: a later call with the same table and columns gets the existing writer,
// whatever group it names. The reference stays valid as more writers are added, because each one
// sits on the heap behind a unique_ptr.
TableWriter& Writer::table(const std::string& table, const std::string& columns,
                           const std::string& groupName) {
    // The columns are part of the key, so one table written with two different column lists has
    // two statements.
    const std::string key = table + "|" + columns;
    auto it = tables_.find(key);
    if (it != tables_.end())
        return *it->second;
    const std::string group = groupName.empty() ? table : groupName;
    auto& counter = groupCounts_[group];
    // A new group starts with an empty pointer here. The counter is allocated on its own so that
    // the writers sharing it can keep a plain pointer to it. The group also remembers the table
    // that opened it, which is the one counts() looks at.
    if (!counter) {
        counter = std::make_unique<long long>(0);
        groupOrder_.push_back(group);
        groupTables_[group] = table;
    }
    // One column more than there are commas: "usuario, papel" has one comma and gives 2
    // parameters. A column list therefore must not contain commas of any other kind.
    const int count = 1 + static_cast<int>(std::count(columns.begin(), columns.end(), ','));
    return *tables_
                .emplace(key,
                         std::make_unique<TableWriter>(db_, table, columns, count, counter.get()))
                .first->second;
}

// Asks the database instead of adding up the counters, and counts just the table that opened each
// group. After writeUsers, "usuarios" is thus the number of rows in zelto__usuario, without the
// role and company links written under the same group. The groups come in the order they were
// first used.
std::vector<std::pair<std::string, long long>> Writer::counts() const {
    std::vector<std::pair<std::string, long long>> out;
    for (const std::string& g : groupOrder_) {
        Statement count(db_, "SELECT count(*) FROM " + groupTables_.at(g));
        out.emplace_back(g, count.step() ? count.int64(0) : 0);
    }
    return out;
}

// Sets the password of the application role, then writes each user with the role and the companies
// they may work in. The role is changed by an UPDATE, so its row has to exist beforehand; with no
// such row nothing would be stored.
void writeUsers(Writer& w, const std::vector<DemoUser>& users, const DemoPasswords& passwords) {
    Statement role(w.db(), "UPDATE zelto__papel SET senha_hash = ?1 WHERE papel = ?2");
    // Binding and running in one expression keeps the temporary hash text alive until the
    // statement has used it.
    role.bind(1, hashPassword(passwords.role)).bind(2, std::string_view(kApplicationRole)).run();
    for (const DemoUser& u : users) {
        // The user goes in before the rows that refer to it by name.
        w.table("zelto__usuario", "usuario, nome, senha_hash, ativo", "usuarios")
            .row({u.usuario, u.nome, hashPassword(passwords.user), 1});
        w.table("zelto__usuario_papel", "usuario, papel", "usuarios")
            .row({u.usuario, kApplicationRole});
        for (int e : u.empresas)
            w.table("zelto__usuario_empresa", "usuario, codigo_empresa", "usuarios")
                .row({u.usuario, e});
    }
}

// Fills the lookup tables with fixed codes, plus one dollar and one euro quote for each day from
// firstDay to lastDay, both included. The quotes draw from the caller's generator, so a longer or
// shorter period also changes what is drawn after this call with the same seed.
void writeReferenceTables(Writer& w, double firstDay, double lastDay, Random& random) {
    // Puts every lookup table into the single group "referencias". The first one written, the
    // banks, is the table that counts() reports if the group is opened here.
    auto ref = [&w](const std::string& table, const std::string& columns,
                    std::initializer_list<Value> values) {
        w.table(table, columns, "referencias").row(values);
    };
    const std::pair<int, const char*> bancos[] = {
        {1, "BANCO DO BRASIL"}, {33, "SANTANDER"},
        {77, "BANCO INTER"},    {104, "CAIXA ECONOMICA FEDERAL"},
        {237, "BRADESCO"},      {341, "ITAU UNIBANCO"},
        {748, "SICREDI"},       {756, "SICOOB"},
    };
    for (const auto& [codigo, nome] : bancos)
        ref("zelto_fin__banco", "codigo_banco, nome", {codigo, nome});

    const char* const tipos[] = {"CONTA MOVIMENTO", "APLICACAO FINANCEIRA",
                                 "CONTA GARANTIDA", "CAIXA",
                                 "POUPANCA",        "COBRANCA VINCULADA"};
    // The ids start at 1 and follow the array order, so CONTA MOVIMENTO is 1 and CAIXA is 4.
    // Inserting a name in the middle would renumber those after it.
    for (int i = 0; i < 6; ++i)
        ref("zelto_fin__tipo_conta_corrente", "id_tipo_conta, descricao", {i + 1, tipos[i]});

    ref("zelto_fin__indice_economico", "codigo_indice, sigla, descricao",
        {codes::kReal, "R$", "REAL"});
    ref("zelto_fin__indice_economico", "codigo_indice, sigla, descricao",
        {codes::kDolar, "US$", "DOLAR AMERICANO"});
    ref("zelto_fin__indice_economico", "codigo_indice, sigla, descricao",
        {codes::kEuro, "EUR", "EURO"});
    // There is no WHERE, so this changes whatever configuration row is already there and adds
    // none.
    exec(w.db(), "UPDATE zelto__config_zelto SET moeda_nacional = 1, nome_sistema = 'Zelto ERP'");
    // Daily quotes, a gentle random walk in ten-thousandths.
    long long dolar = 50500, euro = 55200;
    // The walk is kept in whole ten-thousandths so that rounding errors do not build up from day
    // to day; 50500 is written as 5.05. The steps reach slightly further up than down, and the
    // floors stop the quotes at 4.00 and 4.50.
    for (double d = firstDay; d <= lastDay; d += 1.0) {
        dolar = std::max(40000LL, dolar + random.between(-120, 125));
        euro = std::max(45000LL, euro + random.between(-130, 135));
        ref("zelto_fin__cotacao_indice", "codigo_indice, data, valor",
            {codes::kDolar, d, dolar / 10000.0});
        ref("zelto_fin__cotacao_indice", "codigo_indice, data, valor",
            {codes::kEuro, d, euro / 10000.0});
    }

    const char* const cobrancas[] = {"CARTEIRA", "BOLETO BANCARIO", "DUPLICATA DESCONTADA",
                                     "CARTAO DE CREDITO", "CHEQUE PRE-DATADO"};
    for (int i = 0; i < 5; ++i)
        ref("zelto_fin__especie_cobranca", "id_especie_cobranca, descricao", {i + 1, cobrancas[i]});
    const char* const especies[][2] = {{"DIV", "DIVERSOS"},
                                       {"DEV", "DEVOLUCAO DE COMPRA"},
                                       {"EMP", "EMPRESTIMO"},
                                       {"ADE", "ADIANTAMENTO A EMPREGADOS"}};
    for (int i = 0; i < 4; ++i)
        ref("zelto_fin__especie_titulo", "sequencial_especie_titulo, sigla, descricao",
            {i + 1, especies[i][0], especies[i][1]});

    // The groups are written first because the accounts and the empenhos below refer to them by
    // codigo, 1 to 5.
    struct Grupo {
        int codigo;
        const char* descricao;
        const char* tipo;
    } const grupos[] = {{1, "FORNECEDORES", "P"},
                        {2, "TRIBUTOS", "P"},
                        {3, "ENCARGOS SOCIAIS", "P"},
                        {4, "DESPESAS ADMINISTRATIVAS", "R"},
                        {5, "CREDITOS DIVERSOS", "C"}};
    for (const Grupo& g : grupos)
        ref("zelto_ger__grupo_empenho", "codigo_grupo_empenho, descricao, tipo",
            {g.codigo, g.descricao, g.tipo});
    // Two numbers identify an account here: codigo is the key other rows point to, conta is the
    // account number. The account with codigo 2 has the number 1101.
    struct Conta {
        int codigo;
        int conta;
        const char* descricao;
        int grupo;
        const char* classificacao;
    } const contas[] = {
        {1, codes::kEmpenhoFornecedores, "FORNECEDORES NACIONAIS", 1, "2.1.1.01"},
        {2, 1101, "EMPRESTIMOS A SOCIOS", 5, "1.1.4.01"},
        {3, 1102, "ADIANTAMENTOS A EMPREGADOS", 5, "1.1.4.02"},
        {4, 1103, "OUTROS CREDITOS A RECEBER", 5, "1.1.4.09"},
        {5, 2101, "IMPOSTOS A RECOLHER", 2, "2.1.3.01"},
        {6, 2102, "SALARIOS E ENCARGOS A PAGAR", 3, "2.1.2.01"},
        {7, 2103, "ALUGUEIS A PAGAR", 4, "2.1.5.01"},
        {8, 2104, "EMPRESTIMOS E FINANCIAMENTOS", 2, "2.1.4.01"},
    };
    for (const Conta& c : contas)
        ref("zelto_fis__conta_contabil",
            "codigo_conta_contabil, conta, descricao, codigo_grupo_empenho, classificacao",
            {c.codigo, c.conta, c.descricao, c.grupo, c.classificacao});
    // The conta field holds the account's codigo, not its number: empenho 1101 points to 2. It is
    // a Value rather than an int so that a row can have no account, as 2105 does.
    struct Empenho {
        int codigo;
        const char* descricao;
        int grupo;
        Value conta;
    } const empenhos[] = {
        {codes::kEmpenhoFornecedores, "COMPRA DE MERCADORIAS", 1, 1},
        {1101, "EMPRESTIMO A SOCIO", 5, 2},
        {1102, "ADIANTAMENTO SALARIAL", 5, 3},
        {1103, "CREDITOS DIVERSOS", 5, 4},
        {2101, "ICMS A RECOLHER", 2, 5},
        {2102, "FOLHA DE PAGAMENTO", 3, 6},
        {2103, "ALUGUEL DA SEDE", 4, 7},
        {2104, "FINANCIAMENTO DE MAQUINAS", 2, 8},
        {2105, "TAXAS MUNICIPAIS", 2, nullptr},
    };
    for (const Empenho& e : empenhos)
        ref("zelto_ger__empenho",
            "codigo_empenho, descricao, codigo_grupo_empenho, codigo_conta_contabil",
            {e.codigo, e.descricao, e.grupo, e.conta});
}

namespace {
// The functions below draw from these arrays with the sizes written out as 20, 20 and 15. Adding
// or removing an entry means changing those numbers too.
const char* const kFirstNames[] = {"Ana",      "Bruno",    "Carla",   "Daniel",  "Eduarda",
                                   "Fernando", "Gabriela", "Heitor",  "Isabela", "João",
                                   "Larissa",  "Marcos",   "Natália", "Otávio",  "Patrícia",
                                   "Rafael",   "Sabrina",  "Tiago",   "Vanessa", "Wagner"};
const char* const kSurnames[] = {"Silva",   "Souza",    "Oliveira", "Santos",    "Pereira",
                                 "Lima",    "Carvalho", "Ferreira", "Rodrigues", "Almeida",
                                 "Costa",   "Gomes",    "Martins",  "Araújo",    "Barbosa",
                                 "Ribeiro", "Rocha",    "Dias",     "Moreira",   "Teixeira"};
const char* const kCities[][2] = {
    {"São Paulo", "SP"},    {"Campinas", "SP"},      {"Curitiba", "PR"},       {"Londrina", "PR"},
    {"Porto Alegre", "RS"}, {"Caxias do Sul", "RS"}, {"Belo Horizonte", "MG"}, {"Uberlândia", "MG"},
    {"Goiânia", "GO"},      {"Florianópolis", "SC"}, {"Joinville", "SC"},      {"Salvador", "BA"},
    {"Recife", "PE"},       {"Fortaleza", "CE"},     {"Vitória", "ES"}};
} // namespace

// A first name and two surnames. The surnames are drawn separately, so the same one can come up
// twice.
std::string personName(Random& r) {
    return std::string(kFirstNames[r.below(20)]) + " " + kSurnames[r.below(20)] + " " +
           kSurnames[r.below(20)];
}

// Gives names such as "<kind> Silva & Souza Ltda". "Ltda" is in the list twice so that it turns up
// more often than the other endings.
std::string firmName(Random& r, const char* kind) {
    static const char* const suffixes[] = {"Ltda", "S.A.", "ME", "EIRELI", "Ltda"};
    return std::string(kind) + " " + kSurnames[r.below(20)] + " & " + kSurnames[r.below(20)] + " " +
           suffixes[r.below(5)];
}

// One draw picks the city together with its state, so the two always match. Pass a null uf when
// the state is not needed.
std::string cityOf(Random& r, std::string* uf) {
    const auto& c = kCities[r.below(15)];
    if (uf)
        *uf = c[1];
    return c[0];
}

} // namespace demo

using demo::exec;

// Without create a missing file is an error instead of a new empty database. The caller owns the
// connection returned.
sqlite3* openDatabase(const std::string& path, bool create) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and it has to be closed.
        // That waits until the error has been raised, because the message is read from the
        // connection.
        try {
            db::sqlite::raiseSqlite(db, rc);
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
    }
    sqlite3_extended_result_codes(db, 1);
    // SQL functions belong to one connection and are not stored in the file, so this is needed on
    // every open.
    registerMillionths(db); // the triggers and the bulk derivation call it
    return db;
}

// Gives a text such as "empresas 10, saldos 273,900 (81.2 s)".
std::string DemoSummary::line() const {
    std::string out;
    for (const auto& [name, count] : groups) {
        std::string digits = std::to_string(count);
        // Works from the right so that the positions still to come do not shift: 1234567 becomes
        // 1234,567 and then 1,234,567. Up to three digits the loop does not run.
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(static_cast<size_t>(i), ",");
        out += (out.empty() ? "" : ", ") + name + " " + digits;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", this->seconds);
    return out + " (" + seconds + " s)";
}

// Can be run again on the same data: the history tables and the current average cost are emptied
// and refilled, while stock rows are kept, added where missing and updated. The order matters,
// since the stock rows read the stock history and the current average cost reads the cost history.
// Movements of type 'E' add to the stock and all others subtract. The average cost uses only 'E'
// movements that have a cost, so 10 units at 2.00 and 10 at 3.00 leave quantity 20 and value 50,
// an average of 2.50.
void deriveHistories(sqlite3* db) {
    // Each history is made in two steps: the inner query nets the rows of one day, with the time
    // of day cut off by the CAST, and the window then adds the days up. Credits of 100 and debits
    // of 30 on one day, then a debit of 20 on the next, give balances of 70 and 50. Amounts are
    // turned into millionths before they are added, so long sums do not drift. Dividing by
    // 1000000.0 instead of an integer keeps the fraction: 1500000 becomes 1.5.
    exec(db, R"sql(
DELETE FROM zelto_fin__historico_saldo_conta;
INSERT INTO zelto_fin__historico_saldo_conta (sequencial_conta_corrente, data, saldo_milionesimos)
SELECT conta, dia, sum(delta) OVER (PARTITION BY conta ORDER BY dia ROWS UNBOUNDED PRECEDING)
  FROM (SELECT sequencial_conta_corrente conta, CAST(data AS INTEGER) dia,
               sum(zelto__milionesimos(coalesce(valor_credito, 0))
                   - zelto__milionesimos(coalesce(valor_debito, 0))) delta
          FROM zelto_fin__saldo_conta GROUP BY 1, 2);

DELETE FROM zelto_mat__historico_estoque;
INSERT INTO zelto_mat__historico_estoque (codigo_material, codigo_almoxarifado, data, quantidade_milionesimos)
SELECT m, a, dia, sum(delta) OVER (PARTITION BY m, a ORDER BY dia ROWS UNBOUNDED PRECEDING)
  FROM (SELECT codigo_material m, codigo_almoxarifado a, CAST(data AS INTEGER) dia,
               sum(CASE tipo WHEN 'E' THEN 1 ELSE -1 END * zelto__milionesimos(quantidade)) delta
          FROM zelto_mat__movimento_estoque GROUP BY 1, 2, 3);

INSERT OR IGNORE INTO zelto_mat__estoque (codigo_almoxarifado, codigo_material, quantidade)
SELECT DISTINCT codigo_almoxarifado, codigo_material, 0 FROM zelto_mat__movimento_estoque;
UPDATE zelto_mat__estoque
   SET quantidade = (SELECT h.quantidade_milionesimos FROM zelto_mat__historico_estoque h
                      WHERE h.codigo_material = zelto_mat__estoque.codigo_material
                        AND h.codigo_almoxarifado = zelto_mat__estoque.codigo_almoxarifado
                      ORDER BY h.data DESC LIMIT 1) / 1000000.0
 WHERE EXISTS (SELECT 1 FROM zelto_mat__historico_estoque h
                WHERE h.codigo_material = zelto_mat__estoque.codigo_material
                  AND h.codigo_almoxarifado = zelto_mat__estoque.codigo_almoxarifado);

DELETE FROM zelto_mat__historico_custo_medio;
INSERT INTO zelto_mat__historico_custo_medio
       (codigo_material, codigo_empresa, data, quantidade_milionesimos, valor_milionesimos)
SELECT m, e, dia, sum(q) OVER w, sum(v) OVER w
  FROM (SELECT codigo_material m, codigo_empresa e, CAST(data AS INTEGER) dia,
               sum(zelto__milionesimos(quantidade)) q,
               sum(zelto__milionesimos(quantidade, custo_unitario)) v
          FROM zelto_mat__movimento_estoque
         WHERE tipo = 'E' AND custo_unitario IS NOT NULL
         GROUP BY 1, 2, 3)
WINDOW w AS (PARTITION BY m, e ORDER BY dia ROWS UNBOUNDED PRECEDING);

UPDATE zelto_mat__estoque
   SET data_ultimo_movimento = (SELECT max(h.data) FROM zelto_mat__historico_estoque h
                                 WHERE h.codigo_material = zelto_mat__estoque.codigo_material
                                   AND h.codigo_almoxarifado = zelto_mat__estoque.codigo_almoxarifado);

DELETE FROM zelto_mat__custo_medio_atual;
INSERT INTO zelto_mat__custo_medio_atual
       (codigo_material, codigo_empresa, data, quantidade_milionesimos, valor_milionesimos)
SELECT h.codigo_material, h.codigo_empresa, h.data, h.quantidade_milionesimos, h.valor_milionesimos
  FROM zelto_mat__historico_custo_medio h
  JOIN (SELECT codigo_material m, codigo_empresa e, max(data) dia
          FROM zelto_mat__historico_custo_medio GROUP BY 1, 2) u
    ON h.codigo_material = u.m AND h.codigo_empresa = u.e AND h.data = u.dia;
)sql");
}

DemoSummary writeDemoDatabase(const QString& path, const DemoOptions& options,
                              const DemoPasswords& passwords, const DemoProgress& progress) {
    const auto started = std::chrono::steady_clock::now();
    // Refuses early, before a build that may take long. A file that appears during the build is
    // caught by the rename at the end.
    if (QFileInfo::exists(path) && !options.replace)
        throw std::runtime_error(path.toStdString() +
                                 " already exists (use --replace to overwrite it)");
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        throw std::runtime_error("cannot create the folder " + dir.toStdString());
    // Built beside its final place, then moved there whole.
    const std::string temporary =
        QFile::encodeName(path).toStdString() + ".part-" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    sqlite3* db = openDatabase(temporary, true);
    DemoSummary summary;
    try {
        // With no journal and no syncing a crash can ruin the file, which is acceptable for a
        // temporary one that is built again from nothing. A negative cache size is in KiB, so this
        // allows up to 1 GiB.
        exec(db,
             "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA locking_mode = EXCLUSIVE;"
             " PRAGMA cache_size = -1048576; PRAGMA temp_store = MEMORY;");
        // Zero or a negative scale gives the hand-made demo, which takes neither the seed nor the
        // progress callback.
        summary = options.scale > 0
                      ? fillScaledDemo(db, options.scale, options.seed, passwords, progress)
                      : fillHandMadeDemo(db, passwords);
        // Calling an empty std::function would throw, and the callback is optional.
        if (progress)
            progress("estatisticas", 99);
        // Runs after the data is in, so that the query planner's statistics describe the finished
        // tables. The limit keeps ANALYZE from reading large indexes in full.
        exec(db, "PRAGMA analysis_limit = 2000; ANALYZE;");
        exec(db, "PRAGMA journal_mode = DELETE;");
        // The file must be closed before it is moved. SQLite refuses to close while a prepared
        // statement is still open, so the fill functions must have released all of theirs by now.
        if (sqlite3_close(db) != SQLITE_OK)
            throw std::runtime_error("cannot close the new database");
        // Tells the handler below that the connection is gone, so a failed move does not close it
        // a second time.
        db = nullptr;
        const QByteArray target = QFile::encodeName(path);
        int rc = 0;
        // The temporary file is in the target's own folder, so the rename stays within one file
        // system and happens in one step. Without replace, RENAME_NOREPLACE makes the move fail if
        // the target exists by now.
        if (options.replace)
            rc = ::rename(temporary.c_str(), target.constData());
        else
            rc = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.constData(),
                             RENAME_NOREPLACE);
        if (rc != 0)
            throw std::runtime_error("cannot move the new database to " + path.toStdString() +
                                     ": " + std::strerror(errno));
    } catch (...) {
        if (db)
            sqlite3_close(db);
        ::unlink(temporary.c_str());
        // The caller gets the original error, after the partial file has been removed.
        throw;
    }
    // Covers the whole job, including statistics and the move, and overwrites any time the fill
    // function set. The steady clock is not affected by changes to the system time.
    summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return summary;
}

} // namespace zelto::server
