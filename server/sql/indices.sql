-- Secondary indexes, chosen for the statements the module runs and for the
-- server routines (each routine is one or two seeks on these).

-- zelto
CREATE INDEX zelto__clausula_in_i1 ON zelto__clausula_in (chave, numero);
CREATE INDEX zelto__zelto_session_i1 ON zelto__zelto_session (name);

-- zelto_fis
CREATE INDEX zelto_fis__conta_contabil_i1 ON zelto_fis__conta_contabil (conta);
CREATE INDEX zelto_fis__inconsistencia_contabilizacao_i1
    ON zelto_fis__inconsistencia_contabilizacao (data, especie);

-- zelto_fin: bank accounts and movements
CREATE INDEX zelto_fin__conta_corrente_i1 ON zelto_fin__conta_corrente (codigo_empresa);
CREATE INDEX zelto_fin__saldo_conta_i1 ON zelto_fin__saldo_conta (data, sequencial_conta_corrente);
CREATE INDEX zelto_fin__movimento_bancario_i1
    ON zelto_fin__movimento_bancario (sequencial_conta_corrente, data);
CREATE INDEX zelto_fin__movimento_cheque_pre_i1
    ON zelto_fin__movimento_cheque_pre (sequencial_movimento_bancario, data);

-- zelto_fin: receivables
-- the balance sheet's titles of an origin issued in a period, with what its filters read
CREATE INDEX zelto_fin__titulo_receber_i1 ON zelto_fin__titulo_receber
    (origem, data_emissao, data_baixa, codigo_empresa, codigo_empresa_local, id_especie_cobranca);
CREATE INDEX zelto_fin__titulo_receber_i2 ON zelto_fin__titulo_receber (codigo_cliente);
-- valor_aberto: the receipts of one title up to a date, one range seek
CREATE INDEX zelto_fin__recebimento_titulo_i1
    ON zelto_fin__recebimento_titulo (sequencial_titulo_receber, data, valor);
CREATE INDEX zelto_fin__recebimento_titulo_i2
    ON zelto_fin__recebimento_titulo (sequencial_movimento_bancario, data);
CREATE INDEX zelto_fin__relacionamento_titulo_receber_i1
    ON zelto_fin__relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida);

-- zelto_fin: credits of unknown origin
CREATE INDEX zelto_fin__credito_indefinido_i1
    ON zelto_fin__credito_indefinido (sequencial_movimento_bancario);
CREATE INDEX zelto_fin__credito_indefinido_i2 ON zelto_fin__credito_indefinido (tipo);
CREATE INDEX zelto_fin__credito_identificado_i1
    ON zelto_fin__credito_identificado (id_credito_indefinido);
CREATE INDEX zelto_fin__credito_identificado_devolucao_i1
    ON zelto_fin__credito_identificado_devolucao (id_credito_indefinido);

-- zelto_fin: payables and advances
CREATE INDEX zelto_fin__titulo_pagar_i1 ON zelto_fin__titulo_pagar
    (origem, data_emissao, data_baixa, codigo_empresa, codigo_empresa_local);
CREATE INDEX zelto_fin__titulo_pagar_i2 ON zelto_fin__titulo_pagar (origem, data_baixa);
CREATE INDEX zelto_fin__custo_titulo_pagar_i1
    ON zelto_fin__custo_titulo_pagar (sequencial_titulo_pagar);
CREATE INDEX zelto_fin__custo_titulo_pagar_i2
    ON zelto_fin__custo_titulo_pagar (codigo_empenho, sequencial_titulo_pagar);
-- valor_aberto of a payable: the settlements of one title up to a date
CREATE INDEX zelto_fin__transacao_titulo_pagar_i1
    ON zelto_fin__transacao_titulo_pagar (sequencial_titulo_pagar, data, valor);
-- ValorCompensacaoAdiantamento: the payments made with one advance title
CREATE INDEX zelto_fin__pagamento_tit_com_adiantamento_i1
    ON zelto_fin__pagamento_tit_com_adiantamento (sequencial_titulo_adiantamento);
CREATE INDEX zelto_fin__pagamento_tit_com_adiantamento_i2
    ON zelto_fin__pagamento_tit_com_adiantamento (sequencial_titulo_pagar);
CREATE INDEX zelto_fin__adiantamento_fornecedor_i1
    ON zelto_fin__adiantamento_fornecedor (sequencial_titulo_pagar);
CREATE INDEX zelto_fin__adiantamento_resarcimento_i1
    ON zelto_fin__adiantamento_resarcimento (id_adiantamento_fornecedor);
CREATE INDEX zelto_fin__historico_ocorrencia_i1
    ON zelto_fin__historico_ocorrencia (sequencial_titulo_pagar);

-- zelto_mat
CREATE INDEX zelto_mat__almoxarifado_i1 ON zelto_mat__almoxarifado (codigo_empresa);
CREATE INDEX zelto_mat__estoque_i1 ON zelto_mat__estoque (codigo_material);
-- The stock rows that moved after a day (or never): the balance sheet reads
-- their histories alone; without it the server scanned every stock row once
-- for each stock row valued, and the sheet grew with the square of the
-- locations asked for.
CREATE INDEX zelto_mat__estoque_i2 ON zelto_mat__estoque (data_ultimo_movimento);
CREATE INDEX zelto_mat__material_i1 ON zelto_mat__material (codigo_familia, codigo_grupo);
CREATE INDEX zelto_mat__movimento_estoque_i1
    ON zelto_mat__movimento_estoque (codigo_material, codigo_almoxarifado, data);
CREATE INDEX zelto_mat__vencimentos_nota_i1 ON zelto_mat__vencimentos_nota (sequencial_titulo_pagar);
CREATE INDEX zelto_mat__vencimentos_nota_i2 ON zelto_mat__vencimentos_nota (sequencial_nota_entrada);
CREATE INDEX zelto_mat__nota_devolucao_i1 ON zelto_mat__nota_devolucao (sequencial_nota_saida);

-- zelto_ven
CREATE INDEX zelto_ven__produto_i1 ON zelto_ven__produto (codigo_material);
CREATE INDEX zelto_ven__boletim_ocorrencia_dev_i1 ON zelto_ven__boletim_ocorrencia_dev (data);
-- valor_saldo: the items and the settlements of one report
CREATE INDEX zelto_ven__boletim_ocorrencia_dev_item_i1
    ON zelto_ven__boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev, sequencial_produto, valor_total);
CREATE INDEX zelto_ven__boletim_ocorrencia_dev_baixa_i1
    ON zelto_ven__boletim_ocorrencia_dev_baixa (id_boletim_ocorrencia_dev, valor);
CREATE INDEX zelto_ven__adiantamento_viagem_i1
    ON zelto_ven__adiantamento_viagem (id_adiantamento_fornecedor);
