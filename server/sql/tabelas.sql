-- The suite's tables on SQLite.
--
-- A schema-qualified Oracle name joins its parts with "__" in lower case:
-- zelto_fin.titulo_receber is the table zelto_fin__titulo_receber.
-- Types: DATE holds the suite's date-time (REAL days since 1899-12-30),
-- NUMBER an amount or quantity, VARCHAR2 a text (never the empty string:
-- an empty text is NULL), INTEGER a code or key.
--
-- Tables marked "internal" are the inner working of the server routines
-- (histories, quotes, users); the module's statements never name them.
-- Indexes live in indices.sql, the triggers that keep the histories in
-- gatilhos.sql.

------------------------------------------------------------------------------
-- zelto: session, configuration, users
------------------------------------------------------------------------------

-- IN-list: one list is all rows of one key; each row fills one value column.
-- Each session works on its own copy (see Session), as a global temporary
-- table would on the server.
CREATE TABLE zelto__clausula_in (
    chave               INTEGER NOT NULL,
    numero              NUMBER,
    data                DATE,
    caracter            VARCHAR2(4000)
);

-- The single row of the suite's configuration.
CREATE TABLE zelto__config_zelto (
    id_config           INTEGER PRIMARY KEY CHECK (id_config = 1),
    moeda_nacional      INTEGER,            -- codigo_indice of the national currency
    nome_sistema        VARCHAR2(60)
);

-- Hand-over rows of the host ("*BDE*" parameters) and other session values.
-- Session-private like zelto__clausula_in.
CREATE TABLE zelto__zelto_session (
    name                VARCHAR2(100) NOT NULL,
    c_value             VARCHAR2(4000),
    n_value             NUMBER,
    d_value             DATE
);

-- internal: database users. senha_hash is a libsodium crypto_pwhash_str hash;
-- NULL means the user cannot log in with a password.
CREATE TABLE zelto__usuario (
    usuario             VARCHAR2(30) PRIMARY KEY,   -- upper case, as USER answers
    nome                VARCHAR2(60) NOT NULL,
    senha_hash          VARCHAR2(200),
    ativo               INTEGER NOT NULL DEFAULT 1
);

-- internal: the companies each user may see (zelto.permissao_empresa).
CREATE TABLE zelto__usuario_empresa (
    usuario             VARCHAR2(30) NOT NULL REFERENCES zelto__usuario(usuario),
    codigo_empresa      INTEGER NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
) WITHOUT ROWID;

-- internal: application roles enabled by SET ROLE ... IDENTIFIED BY ...
CREATE TABLE zelto__papel (
    papel               VARCHAR2(30) PRIMARY KEY,   -- upper case
    senha_hash          VARCHAR2(200)
);

-- internal: roles granted to users.
CREATE TABLE zelto__usuario_papel (
    usuario             VARCHAR2(30) NOT NULL REFERENCES zelto__usuario(usuario),
    papel               VARCHAR2(30) NOT NULL REFERENCES zelto__papel(papel),
    PRIMARY KEY (usuario, papel)
) WITHOUT ROWID;

------------------------------------------------------------------------------
-- zelto_fis: companies, chart of accounts, accounting inconsistencies
------------------------------------------------------------------------------

CREATE TABLE zelto_fis__empresa (
    codigo_empresa      INTEGER PRIMARY KEY,
    razao_social        VARCHAR2(100) NOT NULL,
    nome_fantasia       VARCHAR2(60),
    cnpj                VARCHAR2(18),
    cidade              VARCHAR2(60),
    uf                  VARCHAR2(2),
    logotipo            BLOB                    -- a Windows bitmap (BMP) file image
);

-- Accounting accounts. conta is the account number the balance sheet prints;
-- several rows may share one number.
CREATE TABLE zelto_fis__conta_contabil (
    codigo_conta_contabil INTEGER PRIMARY KEY,
    conta               INTEGER NOT NULL,
    descricao           VARCHAR2(100) NOT NULL,
    codigo_grupo_empenho INTEGER,
    classificacao       VARCHAR2(30)
);

-- Inconsistencies found by the online accounting, recorded for the report.
CREATE TABLE zelto_fis__inconsistencia_contabilizacao (
    id_inconsistencia   INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER,
    data                DATE,
    chave               INTEGER,
    especie             VARCHAR2(60),
    documento           VARCHAR2(60),
    descricao_erro      VARCHAR2(4000),
    usuario             VARCHAR2(30)
);

------------------------------------------------------------------------------
-- zelto_ger: commitments (empenhos)
------------------------------------------------------------------------------

CREATE TABLE zelto_ger__grupo_empenho (
    codigo_grupo_empenho INTEGER PRIMARY KEY,
    descricao           VARCHAR2(60) NOT NULL,
    tipo                VARCHAR2(1)             -- 'P' payable (liability) groups, 'R', 'C', ...
);

CREATE TABLE zelto_ger__empenho (
    codigo_empenho      INTEGER PRIMARY KEY,
    descricao           VARCHAR2(100) NOT NULL,
    codigo_grupo_empenho INTEGER,
    codigo_conta_contabil INTEGER
);

------------------------------------------------------------------------------
-- zelto_fin: banks, customers, receivables, payables, advances, credits
------------------------------------------------------------------------------

CREATE TABLE zelto_fin__banco (
    codigo_banco        INTEGER PRIMARY KEY,
    nome                VARCHAR2(60) NOT NULL
);

CREATE TABLE zelto_fin__agencia (
    sequencial_agencia  INTEGER PRIMARY KEY,
    codigo_banco        INTEGER NOT NULL,
    numero_agencia      VARCHAR2(10) NOT NULL,
    digito_agencia      VARCHAR2(2),
    nome                VARCHAR2(60),
    cidade              VARCHAR2(60)
);

CREATE TABLE zelto_fin__tipo_conta_corrente (
    id_tipo_conta       INTEGER PRIMARY KEY,
    descricao           VARCHAR2(60) NOT NULL
);

CREATE TABLE zelto_fin__conta_corrente (
    sequencial_conta_corrente INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER,
    sequencial_agencia  INTEGER NOT NULL,
    id_tipo_conta       INTEGER,                -- optional
    nome                VARCHAR2(60) NOT NULL,
    numero_conta        VARCHAR2(20) NOT NULL,
    digito              VARCHAR2(2),
    ativa               VARCHAR2(1) NOT NULL DEFAULT 'S',   -- 'S' or 'N'
    incide_fluxo        INTEGER NOT NULL DEFAULT 1          -- 1 counts in the cash flow
);

-- Day totals of an account: one row per account and day. Credits raise the
-- balance, debits lower it. historico_saldo_conta follows every change.
CREATE TABLE zelto_fin__saldo_conta (
    sequencial_conta_corrente INTEGER NOT NULL,
    data                DATE NOT NULL,
    valor_debito        NUMBER DEFAULT 0,
    valor_credito       NUMBER DEFAULT 0,
    PRIMARY KEY (sequencial_conta_corrente, data)
);

-- internal: balance of an account at the end of each day that has day totals,
-- in millionths (exact integer sums). zelto_fin.saldo_anterior reads it.
CREATE TABLE zelto_fin__historico_saldo_conta (
    sequencial_conta_corrente INTEGER NOT NULL,
    data                DATE NOT NULL,
    saldo_milionesimos  INTEGER NOT NULL,
    PRIMARY KEY (sequencial_conta_corrente, data)
) WITHOUT ROWID;

-- Bank movements. tipo 'C' credit (money in), 'D' debit.
CREATE TABLE zelto_fin__movimento_bancario (
    sequencial_movimento_bancario INTEGER PRIMARY KEY,
    sequencial_conta_corrente INTEGER NOT NULL,
    data                DATE NOT NULL,
    tipo                VARCHAR2(1) NOT NULL,
    valor               NUMBER NOT NULL,
    documento           VARCHAR2(30),
    historico           VARCHAR2(200)
);

-- Post-dated cheques deposited against a bank movement.
CREATE TABLE zelto_fin__movimento_cheque_pre (
    id_movimento_cheque_pre INTEGER PRIMARY KEY,
    sequencial_movimento_bancario INTEGER,
    codigo_cliente      INTEGER,
    numero_cheque       VARCHAR2(20),
    data                DATE NOT NULL,
    valor               NUMBER NOT NULL,
    valor_liquido       NUMBER NOT NULL
);

-- internal: economic indexes (currencies) and their daily quotes in the
-- national currency. zelto_fin.valor_indice reads them.
CREATE TABLE zelto_fin__indice_economico (
    codigo_indice       INTEGER PRIMARY KEY,
    sigla               VARCHAR2(10) NOT NULL,
    descricao           VARCHAR2(60) NOT NULL
);

CREATE TABLE zelto_fin__cotacao_indice (
    codigo_indice       INTEGER NOT NULL,
    data                DATE NOT NULL,
    valor               NUMBER NOT NULL,
    PRIMARY KEY (codigo_indice, data)
) WITHOUT ROWID;

CREATE TABLE zelto_fin__cliente (
    codigo_cliente      INTEGER PRIMARY KEY,
    razao_social        VARCHAR2(100) NOT NULL,
    nome_fantasia       VARCHAR2(60),
    cnpj_cpf            VARCHAR2(18),
    cidade              VARCHAR2(60),
    uf                  VARCHAR2(2)
);

-- Collection types of customer titles (carteira, boleto, ...).
CREATE TABLE zelto_fin__especie_cobranca (
    id_especie_cobranca INTEGER PRIMARY KEY,
    descricao           VARCHAR2(60) NOT NULL
);

-- Kinds of sundry titles.
CREATE TABLE zelto_fin__especie_titulo (
    sequencial_especie_titulo INTEGER PRIMARY KEY,
    sigla               VARCHAR2(5),
    descricao           VARCHAR2(60) NOT NULL
);

-- Receivable titles. origem: 'F' invoiced sale, 'O' other customer title,
-- 'D' sundry. data_baixa: the day the title was settled in full.
-- codigo_indice: the title's currency; valor_fechamento_cambio its closing
-- rate (0: take the index quote at data_emissao).
CREATE TABLE zelto_fin__titulo_receber (
    sequencial_titulo_receber INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER,
    codigo_empresa_local INTEGER,
    origem              VARCHAR2(1) NOT NULL,
    numero_titulo       VARCHAR2(20),
    codigo_cliente      INTEGER,
    id_especie_cobranca INTEGER,
    sequencial_especie_titulo INTEGER,
    codigo_empenho      INTEGER,
    data_emissao        DATE NOT NULL,
    data_vencimento     DATE,
    data_baixa          DATE,
    valor               NUMBER NOT NULL,
    codigo_indice       INTEGER,
    valor_fechamento_cambio NUMBER DEFAULT 0
);

-- Receipts of receivable titles. valor is the part of the title settled,
-- valor_liquido the money received (valor + juros - desconto).
CREATE TABLE zelto_fin__recebimento_titulo (
    id_recebimento_titulo INTEGER PRIMARY KEY,
    sequencial_titulo_receber INTEGER NOT NULL,
    sequencial_movimento_bancario INTEGER,
    data                DATE NOT NULL,
    valor               NUMBER NOT NULL,
    valor_juros         NUMBER NOT NULL DEFAULT 0,
    valor_desconto      NUMBER NOT NULL DEFAULT 0,
    valor_liquido       NUMBER NOT NULL
);

-- Links of receivable titles to outgoing invoices (sequencial_nota_saida).
CREATE TABLE zelto_fin__relacionamento_titulo_receber (
    id_relacionamento   INTEGER PRIMARY KEY,
    sequencial_titulo_receber INTEGER NOT NULL,
    sequencial_nota_saida INTEGER NOT NULL
);

-- Bank credits not yet identified. tipo 'I' to identify, 'A' customer
-- advance, 'V' credited by mistake (to be returned).
CREATE TABLE zelto_fin__credito_indefinido (
    id_credito_indefinido INTEGER PRIMARY KEY,
    sequencial_movimento_bancario INTEGER NOT NULL,
    codigo_cliente      INTEGER,
    tipo                VARCHAR2(1) NOT NULL,
    valor               NUMBER NOT NULL,
    data_identificacao  DATE,
    data_devolucao      DATE,
    usuario_estorno     VARCHAR2(30),
    data_estorno        DATE,
    observacao          VARCHAR2(200)
);

-- Identifications of a credit by receipts of titles.
CREATE TABLE zelto_fin__credito_identificado (
    id_credito_identificado INTEGER PRIMARY KEY,
    id_credito_indefinido INTEGER NOT NULL,
    id_recebimento_titulo INTEGER
);

-- Returns of a credit: the bank movement that paid the money back.
CREATE TABLE zelto_fin__credito_identificado_devolucao (
    id_credito_identificado_devolucao INTEGER PRIMARY KEY,
    id_credito_indefinido INTEGER NOT NULL,
    sequencial_movimento_bancario INTEGER NOT NULL
);

-- Payable titles. origem: 'A' supplier advance, 'N' invoice, 'D' sundry,
-- 'T' taxes, ... situacao_aprovacao: 'A' approved, 'P' pending, 'R' refused.
-- sequencial_nota_entrada: the incoming invoice the title belongs to.
CREATE TABLE zelto_fin__titulo_pagar (
    sequencial_titulo_pagar INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER,
    codigo_empresa_local INTEGER,
    origem              VARCHAR2(1) NOT NULL,
    situacao_aprovacao  VARCHAR2(1) NOT NULL DEFAULT 'A',
    numero_titulo       VARCHAR2(20),
    codigo_fornecedor   INTEGER,
    sequencial_nota_entrada INTEGER,
    data_emissao        DATE NOT NULL,
    data_vencimento     DATE,
    data_baixa          DATE,
    valor               NUMBER NOT NULL,
    codigo_indice       INTEGER,
    valor_fechamento_cambio NUMBER DEFAULT 0
);

-- Cost allocation of payable titles over commitments; valor is the part of
-- the title's valor allocated.
CREATE TABLE zelto_fin__custo_titulo_pagar (
    id_custo_titulo_pagar INTEGER PRIMARY KEY,
    sequencial_titulo_pagar INTEGER NOT NULL,
    codigo_empenho      INTEGER NOT NULL,
    valor               NUMBER NOT NULL
);

-- Settlements of payable titles: valor is the part of the title settled.
CREATE TABLE zelto_fin__transacao_titulo_pagar (
    id_transacao_titulo_pagar INTEGER PRIMARY KEY,
    sequencial_titulo_pagar INTEGER NOT NULL,
    data                DATE NOT NULL,
    valor               NUMBER NOT NULL,
    sequencial_movimento_bancario INTEGER,
    historico           VARCHAR2(200)
);

-- Payments of a title (sequencial_titulo_pagar) with the balance of an
-- advance title (sequencial_titulo_adiantamento); the settlement itself is
-- the transaction id_transacao_titulo_pagar.
CREATE TABLE zelto_fin__pagamento_tit_com_adiantamento (
    id_pagamento_tit_com_adiantamento INTEGER PRIMARY KEY,
    sequencial_titulo_pagar INTEGER NOT NULL,
    sequencial_titulo_adiantamento INTEGER NOT NULL,
    id_transacao_titulo_pagar INTEGER NOT NULL,
    valor_pago          NUMBER NOT NULL
);

-- Advance records of advance titles.
CREATE TABLE zelto_fin__adiantamento_fornecedor (
    id_adiantamento_fornecedor INTEGER PRIMARY KEY,
    sequencial_titulo_pagar INTEGER NOT NULL,
    codigo_fornecedor   INTEGER,
    codigo_empresa      INTEGER,
    data                DATE,
    valor_adiantamento  NUMBER NOT NULL,
    observacao          VARCHAR2(200)
);

-- Reimbursements of an advance: the receivable title that charges the
-- supplier back.
CREATE TABLE zelto_fin__adiantamento_resarcimento (
    id_adiantamento_resarcimento INTEGER PRIMARY KEY,
    id_adiantamento_fornecedor INTEGER NOT NULL,
    sequencial_titulo_receber INTEGER NOT NULL,
    data                DATE
);

-- Occurrences recorded on payable titles. complemento is free text; for the
-- advance occurrence it holds the document date as DD/MM/YYYY.
CREATE TABLE zelto_fin__historico_ocorrencia (
    id_historico_ocorrencia INTEGER PRIMARY KEY,
    sequencial_titulo_pagar INTEGER NOT NULL,
    id_ocorrencia_pagar INTEGER NOT NULL,
    data                DATE,
    complemento         VARCHAR2(200),
    usuario             VARCHAR2(30)
);

-- Financial parameters per company.
CREATE TABLE zelto_fin__parametros (
    codigo_empresa      INTEGER PRIMARY KEY,
    ocorrencia_adiantamento INTEGER,        -- id_ocorrencia_pagar that settles an advance
    dias_carencia       INTEGER DEFAULT 0
);

------------------------------------------------------------------------------
-- zelto_mat: suppliers, stock, incoming invoices
------------------------------------------------------------------------------

CREATE TABLE zelto_mat__fornecedor (
    codigo_fornecedor   INTEGER PRIMARY KEY,
    razao_social        VARCHAR2(100) NOT NULL,
    nome_fantasia       VARCHAR2(60),
    cnpj                VARCHAR2(18),
    cidade              VARCHAR2(60),
    uf                  VARCHAR2(2)
);

-- Stock locations.
CREATE TABLE zelto_mat__almoxarifado (
    codigo_almoxarifado INTEGER PRIMARY KEY,
    nome                VARCHAR2(60) NOT NULL,
    codigo_empresa      INTEGER,
    ativo               INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE zelto_mat__familia (
    codigo_familia      INTEGER PRIMARY KEY,
    descricao           VARCHAR2(60) NOT NULL
);

CREATE TABLE zelto_mat__grupo (
    codigo_familia      INTEGER NOT NULL,
    codigo_grupo        INTEGER NOT NULL,
    descricao           VARCHAR2(60) NOT NULL,
    PRIMARY KEY (codigo_familia, codigo_grupo)
) WITHOUT ROWID;

-- Materials. aplicacao_direta 1: bought for direct use, never stocked.
CREATE TABLE zelto_mat__material (
    codigo_material     INTEGER PRIMARY KEY,
    descricao           VARCHAR2(100) NOT NULL,
    unidade             VARCHAR2(6),
    codigo_familia      INTEGER,
    codigo_grupo        INTEGER,
    aplicacao_direta    INTEGER DEFAULT 0
);

-- Stock of a material in a location; quantidade is the current quantity,
-- kept by the stock movements.
CREATE TABLE zelto_mat__estoque (
    codigo_almoxarifado INTEGER NOT NULL,
    codigo_material     INTEGER NOT NULL,
    quantidade          NUMBER NOT NULL DEFAULT 0,
    estoque_minimo      NUMBER,
    data_ultimo_movimento DATE,  -- internal: the day of the last movement (NULL: none known)
    PRIMARY KEY (codigo_almoxarifado, codigo_material)
) WITHOUT ROWID;

-- internal: stock movements. tipo 'E' entry (with its unit cost), 'S' exit;
-- quantidade is positive. Every movement updates estoque, historico_estoque
-- and, for entries, historico_custo_medio.
CREATE TABLE zelto_mat__movimento_estoque (
    sequencial_movimento_estoque INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER NOT NULL,
    codigo_almoxarifado INTEGER NOT NULL,
    codigo_material     INTEGER NOT NULL,
    data                DATE NOT NULL,
    tipo                VARCHAR2(1) NOT NULL CHECK (tipo IN ('E', 'S')),
    quantidade          NUMBER NOT NULL,
    custo_unitario      NUMBER,
    documento           VARCHAR2(30)
);

-- internal: quantity of a material in a location at the end of each day with
-- movements, in millionths. zelto_mat.estoque_atual_almoxarifado reads it.
CREATE TABLE zelto_mat__historico_estoque (
    codigo_material     INTEGER NOT NULL,
    codigo_almoxarifado INTEGER NOT NULL,
    data                DATE NOT NULL,
    quantidade_milionesimos INTEGER NOT NULL,
    PRIMARY KEY (codigo_material, codigo_almoxarifado, data)
) WITHOUT ROWID;

-- internal: entries of a material in a company up to the end of each day with
-- entries (quantity and value, in millionths). The average cost at a date is
-- the value over the quantity of all entries up to that date.
CREATE TABLE zelto_mat__historico_custo_medio (
    codigo_material     INTEGER NOT NULL,
    codigo_empresa      INTEGER NOT NULL,
    data                DATE NOT NULL,
    quantidade_milionesimos INTEGER NOT NULL,
    valor_milionesimos  INTEGER NOT NULL,
    PRIMARY KEY (codigo_material, codigo_empresa, data)
) WITHOUT ROWID;

-- internal: the latest row of historico_custo_medio for each material and
-- company (the cost after its last entry), kept by triggers.
CREATE TABLE zelto_mat__custo_medio_atual (
    codigo_material     INTEGER NOT NULL,
    codigo_empresa      INTEGER NOT NULL,
    data                DATE NOT NULL,
    quantidade_milionesimos INTEGER NOT NULL,
    valor_milionesimos  INTEGER NOT NULL,
    PRIMARY KEY (codigo_material, codigo_empresa)
) WITHOUT ROWID;

-- Incoming invoices.
CREATE TABLE zelto_mat__nota_entrada (
    sequencial_nota_entrada INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER,
    codigo_fornecedor   INTEGER,
    numero_nota         VARCHAR2(20),
    serie               VARCHAR2(5),
    data_emissao        DATE NOT NULL,
    data_entrada        DATE NOT NULL,
    valor_total         NUMBER NOT NULL
);

-- Due dates of incoming invoices; when sequencial_titulo_pagar names an
-- advance title, valor_pago is the part paid with that advance.
CREATE TABLE zelto_mat__vencimentos_nota (
    id_vencimento_nota  INTEGER PRIMARY KEY,
    sequencial_nota_entrada INTEGER NOT NULL,
    sequencial_titulo_pagar INTEGER,
    data_vencimento     DATE,
    valor               NUMBER,
    valor_pago          NUMBER
);

-- Purchase returns: the outgoing invoice (sequencial_nota_saida) that sends
-- goods back to a supplier.
CREATE TABLE zelto_mat__nota_devolucao (
    sequencial_nota_devolucao INTEGER PRIMARY KEY,
    sequencial_nota_saida INTEGER NOT NULL,
    codigo_empresa      INTEGER,
    codigo_fornecedor   INTEGER,
    data_emissao        DATE,
    valor_total         NUMBER
);

------------------------------------------------------------------------------
-- zelto_ven: products, sales returns, travel advances
------------------------------------------------------------------------------

-- Sales products; several products may be made of one material.
CREATE TABLE zelto_ven__produto (
    sequencial_produto  INTEGER PRIMARY KEY,
    codigo_material     INTEGER,
    descricao           VARCHAR2(100) NOT NULL,
    preco_venda         NUMBER
);

-- Sales-return reports (boletins de ocorrência de devolução).
CREATE TABLE zelto_ven__boletim_ocorrencia_dev (
    id_boletim_ocorrencia_dev INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER,
    codigo_cliente      INTEGER,
    data                DATE NOT NULL,
    numero_boletim      VARCHAR2(20),
    motivo              VARCHAR2(200)
);

CREATE TABLE zelto_ven__boletim_ocorrencia_dev_item (
    id_boletim_ocorrencia_dev_item INTEGER PRIMARY KEY,
    id_boletim_ocorrencia_dev INTEGER NOT NULL,
    sequencial_produto  INTEGER,
    quantidade          NUMBER NOT NULL,
    valor_unitario      NUMBER NOT NULL,
    valor_total         NUMBER NOT NULL
);

-- internal: settlements of a sales-return report (credit given or money paid
-- back to the customer). zelto_ven.pkg_boletim_ocorrencia_dev.valor_saldo
-- subtracts them from the returned value.
CREATE TABLE zelto_ven__boletim_ocorrencia_dev_baixa (
    id_boletim_ocorrencia_dev_baixa INTEGER PRIMARY KEY,
    id_boletim_ocorrencia_dev INTEGER NOT NULL,
    data                DATE NOT NULL,
    valor               NUMBER NOT NULL,
    sequencial_titulo_receber INTEGER
);

-- Travel advances: advance records of suppliers that pay for a trip.
CREATE TABLE zelto_ven__adiantamento_viagem (
    id_adiantamento_viagem INTEGER PRIMARY KEY,
    id_adiantamento_fornecedor INTEGER NOT NULL,
    viajante            VARCHAR2(60),
    destino             VARCHAR2(60),
    data_saida          DATE,
    data_retorno        DATE
);
