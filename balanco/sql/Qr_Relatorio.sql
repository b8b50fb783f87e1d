-- Qr_Relatorio: the lines of the financial balance sheet.
--
-- Parameters: :codigo_empresa (0 = all companies the user may see),
-- :codigo_empresa_local (0 = all), :data_inicial, :data_final, :data_base,
-- :ocultar_saldo_zero (1 hides bank accounts with a zero balance).
-- The stock locations to value are the IN-list rows of key 1 (zelto.clausula_in).
--
-- Eleven sections, concatenated with UNION ALL, numbered inside their group
-- and ordered by group, subgroup and account; the tie order (origem, caption,
-- amount) is the same for the numbering and for the rows, so the row whose
-- rowcontrol_num equals rowcontrol_count is the last printed row of its group.
-- Bank accounts without an account type (no group code) open the assets
-- under the caption CONTAS SEM TIPO, rather than a second ATIVO at the end.
with empresa_permitida as (
       -- companies the session's user may see: "all companies" means these
       select e.codigo_empresa
         from zelto_fis.empresa e
        where zelto.permissao_empresa(e.codigo_empresa) = 1
     ),
     adiantamento as (
       -- advance titles paid to suppliers in the period (section 5)
       select tp.sequencial_titulo_pagar
          ,   tp.numero_titulo
          ,   tp.data_baixa
          ,   tp.data_emissao
          ,   tp.valor
          ,   tp.sequencial_nota_entrada
          ,   tp.codigo_fornecedor
          ,   f.razao_social razao_social_fornecedor
          ,   tp.codigo_empresa
          ,   e.razao_social razao_social_empresa
          ,   cfg.moeda_nacional
              -- factor to the national currency at the title's rate
          ,   case
                when tp.codigo_indice = cfg.moeda_nacional
                  or (tp.codigo_indice is null and cfg.moeda_nacional is null) then 1
                when tp.valor_fechamento_cambio = 0 then
                     zelto_fin.valor_indice(tp.codigo_indice, tp.data_emissao)
                else tp.valor_fechamento_cambio
              end taxa_cambio
              -- some advance record of the title is a travel advance
          ,   case
                when exists (select 1
                               from zelto_fin.adiantamento_fornecedor afv
                               join zelto_ven.adiantamento_viagem av
                                 on av.id_adiantamento_fornecedor = afv.id_adiantamento_fornecedor
                              where afv.sequencial_titulo_pagar = tp.sequencial_titulo_pagar) then 1
                else 0
              end viagem
              -- some advance record of the title was reimbursed
          ,   case
                when exists (select 1
                               from zelto_fin.adiantamento_fornecedor afr
                               join zelto_fin.adiantamento_resarcimento arr
                                 on arr.id_adiantamento_fornecedor = afr.id_adiantamento_fornecedor
                              where afr.sequencial_titulo_pagar = tp.sequencial_titulo_pagar) then 1
                else 0
              end resarcimento
              -- paid through the title's due dates
          ,   nvl((select sum(vnt.valor_pago)
                     from zelto_mat.vencimentos_nota vnt
                    where vnt.sequencial_titulo_pagar = tp.sequencial_titulo_pagar), 0) total_vencimentos
         from zelto.config_zelto cfg
           ,  zelto_fin.titulo_pagar tp
         join zelto_mat.fornecedor f
           on f.codigo_fornecedor = tp.codigo_fornecedor
         join zelto_fis.empresa e
           on e.codigo_empresa = tp.codigo_empresa
        where tp.origem = 'A'
          and tp.situacao_aprovacao <> 'R'
          and tp.data_baixa between :data_inicial and :data_final
          and tp.codigo_empresa = decode(:codigo_empresa, 0, tp.codigo_empresa, :codigo_empresa)
          and (:codigo_empresa <> 0
               or tp.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
     ),
     credito as (
       -- bank credits with their movement, account and agency (section 10)
       select ci.id_credito_indefinido
          ,   ci.tipo
          ,   ci.valor
          ,   ci.data_devolucao
          ,   case when ci.usuario_estorno is not null then 1 else 0 end estornado
          ,   mb.sequencial_movimento_bancario
          ,   mb.data data_movimento
          ,   mb.documento
          ,   cc.codigo_empresa
          ,   cc.numero_conta
          ,   ag.codigo_banco
         from zelto_fin.credito_indefinido ci
         join zelto_fin.movimento_bancario mb
           on mb.sequencial_movimento_bancario = ci.sequencial_movimento_bancario
         join zelto_fin.conta_corrente cc
           on cc.sequencial_conta_corrente = mb.sequencial_conta_corrente
         join zelto_fin.agencia ag
           on ag.sequencial_agencia = cc.sequencial_agencia
        where cc.codigo_empresa = decode(:codigo_empresa, 0, cc.codigo_empresa, :codigo_empresa)
          and (:codigo_empresa <> 0
               or cc.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
     )
select linhas.codigo_grande_grupo
   ,   linhas.descricao_grande_grupo
   ,   linhas.codigo_grupo
   ,   linhas.descricao_grupo
   ,   linhas.origem
   ,   linhas.codigo_subgrupo
   ,   linhas.descricao_subgrupo
   ,   linhas.detalhes_1
   ,   linhas.detalhes_2
   ,   linhas.saldo
   ,   linhas.saldo_computado
   ,   count(*) over (partition by linhas.codigo_grupo) rowcontrol_count
   ,   row_number() over (partition by linhas.codigo_grupo
                              order by linhas.codigo_grupo
                                   ,   linhas.codigo_subgrupo
                                   ,   linhas.detalhes_1
                                   ,   linhas.origem
                                   ,   linhas.descricao_subgrupo
                                   ,   linhas.saldo
                                   ,   linhas.detalhes_2) rowcontrol_num
  from (
        ------------------------------------------------------------------
        -- 1. bank accounts (origem B)
        ------------------------------------------------------------------
        select 1 codigo_grande_grupo
           ,   'ATIVO' descricao_grande_grupo
           ,   conta.id_tipo_conta codigo_grupo
           ,   nvl(conta.descricao_tipo, 'CONTAS SEM TIPO') descricao_grupo
           ,   'B' origem
           ,   conta.codigo_banco codigo_subgrupo
           ,   conta.nome descricao_subgrupo
           ,   conta.detalhes_1
           ,   conta.nome_banco detalhes_2
           ,   conta.saldo
           ,   conta.saldo saldo_computado
          from (select tcc.id_tipo_conta
                   ,   tcc.descricao descricao_tipo
                   ,   b.codigo_banco
                   ,   c.nome
                   ,   c.numero_conta || case when c.digito is not null then '-' || c.digito end detalhes_1
                   ,   b.nome nome_banco
                   ,   zelto_fin.saldo_anterior(c.sequencial_conta_corrente, :data_final)
                       - case when dia.sequencial_conta_corrente is null then 0 else dia.valor_debito end
                       + case when dia.sequencial_conta_corrente is null then 0 else dia.valor_credito end saldo
                  from zelto_fin.conta_corrente c
                  join zelto_fin.agencia a
                    on a.sequencial_agencia = c.sequencial_agencia
                  join zelto_fin.banco b
                    on b.codigo_banco = a.codigo_banco
                  left join zelto_fin.tipo_conta_corrente tcc
                    on tcc.id_tipo_conta = c.id_tipo_conta
                  left join (select sc.sequencial_conta_corrente
                                ,   sum(sc.valor_debito) valor_debito
                                ,   sum(sc.valor_credito) valor_credito
                               from zelto_fin.saldo_conta sc
                              where sc.sequencial_conta_corrente > 0
                                and sc.data = :data_final
                              group by sc.sequencial_conta_corrente) dia
                    on dia.sequencial_conta_corrente = c.sequencial_conta_corrente
                 where c.ativa = 'S'
                   and c.incide_fluxo = 1
                   and c.codigo_empresa = decode(:codigo_empresa, 0, c.codigo_empresa, :codigo_empresa)
                   and (:codigo_empresa <> 0
                        or c.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
               ) conta
         where (:ocultar_saldo_zero <> 1 or conta.saldo <> 0)

        union all
        ------------------------------------------------------------------
        -- 2. customers, by collection type (origem F)
        ------------------------------------------------------------------
        select 1 codigo_grande_grupo
           ,   'ATIVO' descricao_grande_grupo
           ,   102 codigo_grupo
           ,   'CLIENTES' descricao_grupo
           ,   'F' origem
           ,   ec.id_especie_cobranca codigo_subgrupo
           ,   ec.descricao descricao_subgrupo
           ,   null detalhes_1
           ,   null detalhes_2
           ,   cob.saldo
           ,   cob.saldo saldo_computado
               -- summed per collection type before the join, so the titles are read once
          from (select tr.id_especie_cobranca
                   ,   sum(tr.valor_aberto) saldo
                       -- one row per title (grouped by its key), so its open amount is
                       -- computed once for the test and the sum. The open amount is what
                       -- zelto_fin.pkg_titulo_receber.valor_aberto answers at :data_base,
                       -- read here with the title's receipts joined rather than a call per
                       -- title: nothing once the title was settled on or before that day,
                       -- else its value less what it received up to the end of that day,
                       -- each to six places.
                  from (select t.id_especie_cobranca
                           ,   case
                                 when trunc(t.data_baixa) <= trunc(:data_base) then 0
                                 else round(t.valor, 6) - nvl(sum(round(r.valor, 6)), 0)
                               end valor_aberto
                          from zelto_fin.titulo_receber t
                          left join zelto_fin.recebimento_titulo r
                            on r.sequencial_titulo_receber = t.sequencial_titulo_receber
                           and r.data < trunc(:data_base) + 1
                         where t.origem in ('F', 'O')
                           and (t.data_baixa is null or t.data_baixa > :data_base)
                           and t.codigo_empresa_local = decode(:codigo_empresa_local, 0, t.codigo_empresa_local, :codigo_empresa_local)
                           and t.data_emissao between :data_inicial and :data_final
                           and t.codigo_empresa = decode(:codigo_empresa, 0, t.codigo_empresa, :codigo_empresa)
                           and (:codigo_empresa <> 0
                                or t.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
                         group by t.sequencial_titulo_receber
                             ,    t.id_especie_cobranca
                             ,    t.valor
                             ,    t.data_baixa
                       ) tr
                 where tr.valor_aberto <> 0
                 group by tr.id_especie_cobranca
               ) cob
          join zelto_fin.especie_cobranca ec
            on ec.id_especie_cobranca = cob.id_especie_cobranca
        union all
        ------------------------------------------------------------------
        -- 3. sales returns (origem DV), a reduction of the customers
        ------------------------------------------------------------------
        select 1 codigo_grande_grupo
           ,   'ATIVO' descricao_grande_grupo
           ,   102 codigo_grupo
           ,   'CLIENTES' descricao_grupo
           ,   'DV' origem
           ,   9999 codigo_subgrupo
           ,   '(-) DEVOLUCOES DE VENDAS' descricao_subgrupo
           ,   null detalhes_1
           ,   null detalhes_2
           ,   - sum(bo.valor_saldo) saldo
           ,   - sum(bo.valor_saldo) saldo_computado
          from (select zelto_ven.pkg_boletim_ocorrencia_dev.valor_saldo(b.id_boletim_ocorrencia_dev, 'D') valor_saldo
                  from zelto_ven.boletim_ocorrencia_dev b
                 where b.data between :data_inicial and :data_final
                   -- a chosen company takes only its own reports; all companies take
                   -- those the user may see and the reports without a company.
                   -- The local company does not filter the returns.
                   and ((:codigo_empresa <> 0 and b.codigo_empresa = :codigo_empresa)
                        or (:codigo_empresa = 0
                            and (b.codigo_empresa is null
                                 or b.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))))
                   and exists (select 1
                                 from zelto_fin.cliente cl
                                where cl.codigo_cliente = b.codigo_cliente)
                   and exists (select 1
                                 from zelto_ven.boletim_ocorrencia_dev_item bi
                                 join zelto_ven.produto p
                                   on p.sequencial_produto = bi.sequencial_produto
                                where bi.id_boletim_ocorrencia_dev = b.id_boletim_ocorrencia_dev)
               ) bo
         where bo.valor_saldo > 0

        union all
        ------------------------------------------------------------------
        -- 4. stock, by stock location (origem E)
        ------------------------------------------------------------------
        select 1 codigo_grande_grupo
           ,   'ATIVO' descricao_grande_grupo
           ,   103 codigo_grupo
           ,   'ESTOQUES' descricao_grupo
           ,   'E' origem
           ,   est.codigo_almoxarifado codigo_subgrupo
           ,   est.nome descricao_subgrupo
           ,   null detalhes_1
           ,   null detalhes_2
           ,   round(sum(est.valor), 2) saldo
           ,   round(sum(est.valor), 2) saldo_computado
          from (select qt.codigo_almoxarifado
                   ,   qt.nome
                       -- quantity x average cost at :data_final, each term rounded to six places,
                       -- as zelto_mat.estoque_atual_almoxarifado and zelto_mat.custo_medio answer
                       -- them, read here without a routine call per row. The average cost is the
                       -- value over the quantity of the company's entries up to the end of that day:
                       -- the latest row of the material and company (custo_medio_atual) when it is
                       -- older than that, else the history's latest row before the day after (hc;
                       -- none: no cost). The quantity times that ratio is taken as one exact quotient.
                   ,   qt.produtos * round(case
                               when ca.data < trunc(to_date(:data_final)) + 1 then
                                    case
                                      when ca.quantidade_milionesimos > 0
                                      then qt.quantidade * ca.valor_milionesimos / ca.quantidade_milionesimos
                                      else 0
                                    end
                               when hc.quantidade_milionesimos > 0
                               then qt.quantidade * hc.valor_milionesimos / hc.quantidade_milionesimos
                               else 0
                             end, 6) valor
                  from (select al.codigo_almoxarifado
                           ,   al.nome
                           ,   al.codigo_empresa
                           ,   m.codigo_material
                           ,   m.produtos
                               -- the stock row's own quantity when it did not move after that day;
                               -- else the history's latest row before the day after (he, in
                               -- millionths; none: nothing in stock)
                           ,   case
                                 when es.data_ultimo_movimento <= to_date(:data_final) then es.quantidade
                                 else nvl(he.quantidade_milionesimos, 0) / 1000000
                               end quantidade
                          from zelto_mat.almoxarifado al
                          join zelto_mat.estoque es
                            on es.codigo_almoxarifado = al.codigo_almoxarifado
                               -- the materials the section counts, once each with the number
                               -- of their products: a stock row stands once for each product,
                               -- so its term is taken that many times, and the family, group and
                               -- product are read once per material rather than per stock row
                          join (select m.codigo_material
                                    ,   count(*) produtos
                                  from zelto_mat.material m
                                  join zelto_ven.produto pr
                                    on pr.codigo_material = m.codigo_material
                                 where exists (select 1
                                                 from zelto_mat.familia fa
                                                where fa.codigo_familia = m.codigo_familia)
                                   and exists (select 1
                                                 from zelto_mat.grupo gr
                                                where gr.codigo_grupo = m.codigo_grupo
                                                  and gr.codigo_familia = m.codigo_familia)
                                   and m.aplicacao_direta <> 1
                                 group by m.codigo_material) m
                            on m.codigo_material = es.codigo_material
                               -- The histories are read only for the few rows that moved after
                               -- the day, as one set joined by key rather than a lookup per
                               -- stock row: a lookup per row, even one never run, weighs on the
                               -- server's estimate of the whole statement as if it ran for
                               -- every row, and so much estimated work makes the server compile
                               -- the statement to machine code first, which takes longer than
                               -- the statement itself.
                          left join (select h.codigo_material
                                        ,   h.codigo_almoxarifado
                                        ,   h.quantidade_milionesimos
                                       from (select eu.codigo_material
                                                ,   eu.codigo_almoxarifado
                                                ,   max(hu.data) data
                                               from zelto_mat.estoque eu
                                               join zelto_mat.historico_estoque hu
                                                 on hu.codigo_material = eu.codigo_material
                                                and hu.codigo_almoxarifado = eu.codigo_almoxarifado
                                              where (eu.data_ultimo_movimento > to_date(:data_final)
                                                     or eu.data_ultimo_movimento is null)
                                                and hu.data < trunc(to_date(:data_final)) + 1
                                              group by eu.codigo_material
                                                  ,    eu.codigo_almoxarifado) u
                                       join zelto_mat.historico_estoque h
                                         on h.codigo_material = u.codigo_material
                                        and h.codigo_almoxarifado = u.codigo_almoxarifado
                                        and h.data = u.data) he
                            on he.codigo_material = es.codigo_material
                           and he.codigo_almoxarifado = es.codigo_almoxarifado
                         where al.codigo_empresa = decode(nvl(:codigo_empresa, 0), 0, al.codigo_empresa, :codigo_empresa)
                           and (nvl(:codigo_empresa, 0) <> 0
                                or al.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
                           and al.codigo_almoxarifado in (select ci.numero from zelto.clausula_in ci where ci.chave = 1)
                       ) qt
                  left join zelto_mat.custo_medio_atual ca
                    on ca.codigo_material = qt.codigo_material
                   and ca.codigo_empresa = qt.codigo_empresa
                  left join (select h.codigo_material
                                ,   h.codigo_empresa
                                ,   h.quantidade_milionesimos
                                ,   h.valor_milionesimos
                               from (select cu.codigo_material
                                        ,   cu.codigo_empresa
                                        ,   max(hu.data) data
                                       from zelto_mat.custo_medio_atual cu
                                       join zelto_mat.historico_custo_medio hu
                                         on hu.codigo_material = cu.codigo_material
                                        and hu.codigo_empresa = cu.codigo_empresa
                                      where cu.data >= trunc(to_date(:data_final)) + 1
                                        and hu.data < trunc(to_date(:data_final)) + 1
                                      group by cu.codigo_material
                                          ,    cu.codigo_empresa) u
                               join zelto_mat.historico_custo_medio h
                                 on h.codigo_material = u.codigo_material
                                and h.codigo_empresa = u.codigo_empresa
                                and h.data = u.data) hc
                    on hc.codigo_material = qt.codigo_material
                   and hc.codigo_empresa = qt.codigo_empresa
               ) est
         group by est.codigo_almoxarifado
             ,    est.nome

        union all
        ------------------------------------------------------------------
        -- 5. supplier advances (origem AF)
        ------------------------------------------------------------------
        select 1 codigo_grande_grupo
           ,   'ATIVO' descricao_grande_grupo
           ,   104 codigo_grupo
           ,   'ADIANTAMENTOS' descricao_grupo
           ,   'AF' origem
           ,   1 codigo_subgrupo
           ,   'ANDIANTAMENTO FORNECEDORES' descricao_subgrupo
           ,   null detalhes_1
           ,   null detalhes_2
           ,   sum(adt.valor_adiantamento) - sum(adt.compensado) - sum(adt.resarcido) saldo
           ,   sum(adt.valor_adiantamento) - sum(adt.compensado) - sum(adt.resarcido) saldo_computado
          from (select mov.codigo_fornecedor
                   ,   mov.razao_social_fornecedor
                   ,   mov.codigo_empresa
                   ,   mov.razao_social_empresa
                   ,   mov.sequencial_titulo_pagar
                   ,   mov.numero_titulo
                   ,   mov.data_baixa
                   ,   mov.valor_adiantamento
                   ,   sum(case when mov.data_documento <= :data_base then nvl(mov.compensado, 0) else 0 end) compensado
                   ,   sum(case when mov.data_documento <= :data_base then nvl(mov.resarcido, 0) else 0 end) resarcido
                  from (
                        -- TITULOS RESARCIDOS
                        select r.codigo_fornecedor
                           ,   r.razao_social_fornecedor
                           ,   r.codigo_empresa
                           ,   r.razao_social_empresa
                           ,   r.sequencial_titulo_pagar
                           ,   r.numero_titulo
                           ,   r.data_baixa
                           ,   r.valor_adiantamento
                           ,   0 compensado
                           ,   r.valor_titulo * r.taxa_titulo - r.valor_aberto * r.taxa_titulo resarcido
                           ,   r.data_emissao data_documento
                          from (select a.codigo_fornecedor
                                   ,   a.razao_social_fornecedor
                                   ,   a.codigo_empresa
                                   ,   a.razao_social_empresa
                                   ,   a.sequencial_titulo_pagar
                                   ,   a.numero_titulo
                                   ,   a.data_baixa
                                   ,   af.valor_adiantamento * a.taxa_cambio valor_adiantamento
                                   ,   tr.valor valor_titulo
                                   ,   zelto_fin.pkg_titulo_receber.valor_aberto(tr.sequencial_titulo_receber, :data_base) valor_aberto
                                       -- factor to the national currency at the receivable's rate
                                   ,   case
                                         when tr.codigo_indice = a.moeda_nacional
                                           or (tr.codigo_indice is null and a.moeda_nacional is null) then 1
                                         when tr.valor_fechamento_cambio = 0 then
                                              zelto_fin.valor_indice(tr.codigo_indice, tr.data_emissao)
                                         else tr.valor_fechamento_cambio
                                       end taxa_titulo
                                   ,   tr.data_emissao
                                  from adiantamento a
                                  join zelto_fin.adiantamento_fornecedor af
                                    on af.sequencial_titulo_pagar = a.sequencial_titulo_pagar
                                  join zelto_fin.adiantamento_resarcimento ar
                                    on ar.id_adiantamento_fornecedor = af.id_adiantamento_fornecedor
                                  join zelto_fin.titulo_receber tr
                                    on tr.sequencial_titulo_receber = ar.sequencial_titulo_receber
                                 where not exists (select 1
                                                     from zelto_ven.adiantamento_viagem av
                                                    where av.id_adiantamento_fornecedor = af.id_adiantamento_fornecedor)
                               ) r

                        union all
                        -- COMPENSADOS
                        select a.codigo_fornecedor
                           ,   a.razao_social_fornecedor
                           ,   a.codigo_empresa
                           ,   a.razao_social_empresa
                           ,   a.sequencial_titulo_pagar
                           ,   a.numero_titulo
                           ,   a.data_baixa
                           ,   a.valor * a.taxa_cambio valor_adiantamento
                           ,   vn.valor_pago compensado
                           ,   0 resarcido
                           ,   ne.data_entrada data_documento
                          from adiantamento a
                          join zelto_mat.vencimentos_nota vn
                            on vn.sequencial_titulo_pagar = a.sequencial_titulo_pagar
                          join zelto_mat.nota_entrada ne
                            on ne.sequencial_nota_entrada = vn.sequencial_nota_entrada
                         where a.viagem = 0

                        union all
                        -- COMPENSADOS COM OUTRO TITULO DE ADIANTAMENTO
                        select a.codigo_fornecedor
                           ,   a.razao_social_fornecedor
                           ,   a.codigo_empresa
                           ,   a.razao_social_empresa
                           ,   a.sequencial_titulo_pagar
                           ,   a.numero_titulo
                           ,   a.data_baixa
                           ,   nvl(adf.valor_adiantamento, a.valor) * a.taxa_cambio valor_adiantamento
                           ,   sum(pg.valor_pago) compensado
                           ,   0 resarcido
                           ,   tt.data data_documento
                          from adiantamento a
                          join zelto_fin.pagamento_tit_com_adiantamento pg
                            on pg.sequencial_titulo_adiantamento = a.sequencial_titulo_pagar
                          join zelto_fin.titulo_pagar tpa
                            on tpa.sequencial_titulo_pagar = pg.sequencial_titulo_pagar
                          join zelto_fin.transacao_titulo_pagar tt
                            on tt.id_transacao_titulo_pagar = pg.id_transacao_titulo_pagar
                          left join zelto_fin.adiantamento_fornecedor adf
                            on adf.sequencial_titulo_pagar = a.sequencial_titulo_pagar
                         where a.viagem = 0
                           and a.resarcimento = 0
                         group by a.codigo_fornecedor
                             ,    a.razao_social_fornecedor
                             ,    a.codigo_empresa
                             ,    a.razao_social_empresa
                             ,    a.sequencial_titulo_pagar
                             ,    a.numero_titulo
                             ,    a.data_baixa
                             ,    a.valor
                             ,    a.taxa_cambio
                             ,    a.total_vencimentos
                             ,    adf.id_adiantamento_fornecedor
                             ,    adf.valor_adiantamento
                             ,    tpa.numero_titulo
                             ,    tpa.data_baixa
                             ,    tpa.valor
                             ,    tt.data
                        having a.total_vencimentos
                               + sum(nvl(pg.valor_pago, 0)
                                     + zelto_fin.pkg_adiantamento_fornecedor.valor_ressarcimento(adf.id_adiantamento_fornecedor, :data_base))
                               <= nvl(adf.valor_adiantamento, a.valor) * a.taxa_cambio

                        union all
                        -- COMPENSADO COM OCORRENCIA
                        select a.codigo_fornecedor
                           ,   a.razao_social_fornecedor
                           ,   a.codigo_empresa
                           ,   a.razao_social_empresa
                           ,   a.sequencial_titulo_pagar
                           ,   a.numero_titulo
                           ,   a.data_baixa
                           ,   a.valor * a.taxa_cambio valor_adiantamento
                           ,   a.valor * a.taxa_cambio
                               - nvl(zelto_fin.pkg_titulo_pagar.ValorCompensacaoAdiantamento(a.sequencial_titulo_pagar, :data_base), 0)
                               - a.total_vencimentos compensado
                           ,   0 resarcido
                           ,   to_date(replace(ho.complemento, '.', ''), 'DD/MM/YYYY') data_documento
                          from adiantamento a
                          join zelto_fin.historico_ocorrencia ho
                            on ho.sequencial_titulo_pagar = a.sequencial_titulo_pagar
                          join zelto_fin.parametros pa
                            on pa.codigo_empresa = a.codigo_empresa
                         where ho.id_ocorrencia_pagar = pa.ocorrencia_adiantamento
                           and a.viagem = 0

                        union all
                        -- COMPENSADOS COM UMA NOTA
                        select a.codigo_fornecedor
                           ,   a.razao_social_fornecedor
                           ,   a.codigo_empresa
                           ,   a.razao_social_empresa
                           ,   a.sequencial_titulo_pagar
                           ,   a.numero_titulo
                           ,   a.data_baixa
                           ,   a.valor * a.taxa_cambio valor_adiantamento
                           ,   case when ne.valor_total > a.valor then a.valor else ne.valor_total end compensado
                           ,   0 resarcido
                           ,   ne.data_emissao data_documento
                          from adiantamento a
                          join zelto_mat.nota_entrada ne
                            on ne.sequencial_nota_entrada = a.sequencial_nota_entrada
                         where a.viagem = 0
                           and not exists (select 1
                                             from zelto_mat.vencimentos_nota vn
                                            where vn.sequencial_titulo_pagar = a.sequencial_titulo_pagar)

                        union all
                        -- remaining balance of the advance
                        select s.codigo_fornecedor
                           ,   s.razao_social_fornecedor
                           ,   s.codigo_empresa
                           ,   s.razao_social_empresa
                           ,   s.sequencial_titulo_pagar
                           ,   s.numero_titulo
                           ,   s.data_baixa
                           ,   s.valor_adiantamento
                           ,   s.compensado
                           ,   0 resarcido
                           ,   s.data_emissao data_documento
                          from (select a.codigo_fornecedor
                                   ,   a.razao_social_fornecedor
                                   ,   a.codigo_empresa
                                   ,   a.razao_social_empresa
                                   ,   a.sequencial_titulo_pagar
                                   ,   a.numero_titulo
                                   ,   a.data_baixa
                                   ,   a.data_emissao
                                   ,   a.resarcimento
                                   ,   a.valor * a.taxa_cambio valor_adiantamento
                                   ,   (select sum(nvl(zelto_fin.pkg_titulo_pagar.ValorCompensacaoAdiantamento(afc.sequencial_titulo_pagar, :data_base), 0))
                                          from zelto_fin.adiantamento_fornecedor afc
                                         where afc.sequencial_titulo_pagar = a.sequencial_titulo_pagar) compensado
                                   ,   (select sum(afs.valor_adiantamento)
                                          from zelto_fin.adiantamento_fornecedor afs
                                          left join zelto_mat.vencimentos_nota vns
                                            on vns.sequencial_titulo_pagar = afs.sequencial_titulo_pagar
                                         where afs.sequencial_titulo_pagar = a.sequencial_titulo_pagar) soma_adiantamento
                                   ,   nvl((select nvl(sum(vnb.valor_pago), 0)
                                                   + sum(nvl(zelto_fin.pkg_titulo_pagar.ValorCompensacaoAdiantamento(afb.sequencial_titulo_pagar, :data_base), 0))
                                              from zelto_fin.adiantamento_fornecedor afb
                                              left join zelto_mat.vencimentos_nota vnb
                                                on vnb.sequencial_titulo_pagar = afb.sequencial_titulo_pagar
                                             where afb.sequencial_titulo_pagar = a.sequencial_titulo_pagar), 0) valor_baixado
                                  from adiantamento a
                                 where a.viagem = 0
                               ) s
                         where case when nvl(s.soma_adiantamento, 0) = 0 then s.valor_adiantamento
                                    else s.soma_adiantamento
                               end <> s.valor_baixado
                           and (s.compensado = 0 or (s.compensado > 0 and s.resarcimento = 1))
                       ) mov
                 group by mov.codigo_fornecedor
                     ,    mov.razao_social_fornecedor
                     ,    mov.codigo_empresa
                     ,    mov.razao_social_empresa
                     ,    mov.sequencial_titulo_pagar
                     ,    mov.numero_titulo
                     ,    mov.data_baixa
                     ,    mov.valor_adiantamento
                having sum(case when mov.data_documento <= :data_base then nvl(mov.compensado, 0) else 0 end)
                       + sum(case when mov.data_documento <= :data_base then nvl(mov.resarcido, 0) else 0 end)
                       < mov.valor_adiantamento
               ) adt

        union all
        ------------------------------------------------------------------
        -- 6. sundry receivables (group 199)
        ------------------------------------------------------------------
        select 1 codigo_grande_grupo
           ,   'ATIVO' descricao_grande_grupo
           ,   199 codigo_grupo
           ,   'DIVERSOS' descricao_grupo
           ,   rd.origem
           ,   rd.codigo_empenho codigo_subgrupo
           ,   ctb.descricao descricao_subgrupo
           ,   null detalhes_1
           ,   null detalhes_2
           ,   rd.saldo
           ,   rd.saldo saldo_computado
          from (select t.origem
                   ,   t.codigo_empenho
                   ,   sum(zelto_fin.pkg_titulo_receber.valor_aberto(t.sequencial_titulo_receber, :data_base)) saldo
                  from zelto_fin.titulo_receber t
                  join zelto_fin.especie_titulo et
                    on et.sequencial_especie_titulo = t.sequencial_especie_titulo
                 where t.origem = 'D'
                   and (t.data_baixa is null or t.data_baixa > :data_base)
                   and t.codigo_empresa_local = decode(:codigo_empresa_local, 0, t.codigo_empresa_local, :codigo_empresa_local)
                   and t.data_emissao between :data_inicial and :data_final
                   and t.codigo_empresa = decode(:codigo_empresa, 0, t.codigo_empresa, :codigo_empresa)
                   and (:codigo_empresa <> 0
                        or t.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
                   and not exists (select 1
                                     from zelto_fin.relacionamento_titulo_receber rtr
                                     join zelto_mat.nota_devolucao nd
                                       on nd.sequencial_nota_saida = rtr.sequencial_nota_saida
                                    where rtr.sequencial_titulo_receber = t.sequencial_titulo_receber)
                 group by t.origem
                     ,    t.codigo_empenho
               ) rd
          join zelto_fis.conta_contabil ctb
            on ctb.conta = rd.codigo_empenho
         where rd.saldo <> 0

        union all
        ------------------------------------------------------------------
        -- 7. suppliers, commitment 57 (origem M)
        ------------------------------------------------------------------
        select 2 codigo_grande_grupo
           ,   'PASSIVO' descricao_grande_grupo
           ,   201 codigo_grupo
           ,   'FORNECEDORES' descricao_grupo
           ,   'M' origem
           ,   fo.conta codigo_subgrupo
           ,   fo.descricao descricao_subgrupo
           ,   null detalhes_1
           ,   null detalhes_2
           ,   sum(fo.valor) saldo
           ,   - sum(fo.valor) saldo_computado
          from (select ctb.conta
                   ,   ctb.descricao
                   ,   round(zelto_fin.pkg_titulo_pagar.valor_aberto(tp.sequencial_titulo_pagar, :data_base)
                             * (ctp.valor / tp.valor), 2) valor
                  from zelto_fin.custo_titulo_pagar ctp
                  join zelto_fin.titulo_pagar tp
                    on tp.sequencial_titulo_pagar = ctp.sequencial_titulo_pagar
                  join zelto_fis.conta_contabil ctb
                    on ctb.conta = 57
                 where ctp.codigo_empenho = 57
                   and exists (select 1
                                 from zelto_ger.grupo_empenho ge
                                where ge.codigo_grupo_empenho = ctb.codigo_grupo_empenho)
                   and (tp.data_baixa is null or tp.data_baixa > :data_base)
                   and tp.codigo_empresa_local = decode(:codigo_empresa_local, 0, tp.codigo_empresa_local, :codigo_empresa_local)
                   and tp.sequencial_titulo_pagar > 0
                   and tp.data_emissao between :data_inicial and :data_final
                   and tp.codigo_empresa = decode(:codigo_empresa, 0, tp.codigo_empresa, :codigo_empresa)
                   and (:codigo_empresa <> 0
                        or tp.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
               ) fo
         group by fo.conta
             ,    fo.descricao

        union all
        ------------------------------------------------------------------
        -- 8. purchase returns (origem DC), a reduction of the suppliers
        ------------------------------------------------------------------
        select 2 codigo_grande_grupo
           ,   'PASSIVO' descricao_grande_grupo
           ,   201 codigo_grupo
           ,   'FORNECEDORES' descricao_grupo
           ,   'DC' origem
           ,   9999 codigo_subgrupo
           ,   '(-) DEVOLUÇÕES DE COMPRAS' descricao_subgrupo
           ,   null detalhes_1
           ,   null detalhes_2
           ,   - nvl(sum(zelto_fin.pkg_titulo_receber.valor_aberto(t.sequencial_titulo_receber, :data_base)), 0) saldo
           ,   nvl(sum(zelto_fin.pkg_titulo_receber.valor_aberto(t.sequencial_titulo_receber, :data_base)), 0) saldo_computado
          from zelto_fin.titulo_receber t
          join zelto_fin.especie_titulo et
            on et.sequencial_especie_titulo = t.sequencial_especie_titulo
         where t.origem = 'D'
           and (t.data_baixa is null or t.data_baixa > :data_base)
           and t.codigo_empresa_local = decode(:codigo_empresa_local, 0, t.codigo_empresa_local, :codigo_empresa_local)
           and t.data_emissao between :data_inicial and :data_final
           and t.codigo_empresa = decode(:codigo_empresa, 0, t.codigo_empresa, :codigo_empresa)
           and (:codigo_empresa <> 0
                or t.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
           and exists (select 1
                         from zelto_fin.relacionamento_titulo_receber rtr
                         join zelto_mat.nota_devolucao nd
                           on nd.sequencial_nota_saida = rtr.sequencial_nota_saida
                        where rtr.sequencial_titulo_receber = t.sequencial_titulo_receber)

        union all
        ------------------------------------------------------------------
        -- 9. customer advances (origem AC)
        ------------------------------------------------------------------
        select 2 codigo_grande_grupo
           ,   'PASSIVO' descricao_grande_grupo
           ,   202 codigo_grupo
           ,   'ADIANTAMENTOS' descricao_grupo
           ,   'AC' origem
           ,   1 codigo_subgrupo
           ,   'ADIANTAMENTO CLIENTES' descricao_subgrupo
           ,   null detalhes_1
           ,   null detalhes_2
           ,   sum(ac.saldo) saldo
           ,   - sum(ac.saldo) saldo_computado
          from (select ci.valor
                       - (nvl((select sum(rt.valor_liquido)
                                 from zelto_fin.recebimento_titulo rt
                                where rt.sequencial_movimento_bancario = mb.sequencial_movimento_bancario
                                  and rt.data <= :data_base), 0)
                          + nvl((select sum(mcp.valor_liquido)
                                   from zelto_fin.movimento_cheque_pre mcp
                                  where mcp.sequencial_movimento_bancario = mb.sequencial_movimento_bancario
                                    and mcp.data <= :data_base), 0)
                          + nvl((select sum(mbd.valor)
                                   from zelto_fin.credito_identificado_devolucao cid
                                   join zelto_fin.movimento_bancario mbd
                                     on mbd.sequencial_movimento_bancario = cid.sequencial_movimento_bancario
                                  where cid.id_credito_indefinido = ci.id_credito_indefinido
                                    and mbd.data <= :data_base), 0)) saldo
                  from zelto_fin.credito_indefinido ci
                  join zelto_fin.movimento_bancario mb
                    on mb.sequencial_movimento_bancario = ci.sequencial_movimento_bancario
                  join zelto_fin.conta_corrente cc
                    on cc.sequencial_conta_corrente = mb.sequencial_conta_corrente
                  join zelto_fin.agencia ag
                    on ag.sequencial_agencia = cc.sequencial_agencia
                  join zelto_fis.empresa em
                    on em.codigo_empresa = cc.codigo_empresa
                  left join zelto_fin.cliente cl
                    on cl.codigo_cliente = ci.codigo_cliente
                 where ci.tipo = 'A'
                   and mb.data between :data_inicial and :data_final
                   and mb.data <= :data_base
                   and cc.codigo_empresa = decode(:codigo_empresa, 0, cc.codigo_empresa, :codigo_empresa)
                   and (:codigo_empresa <> 0
                        or cc.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
                   and ((ci.data_identificacao is null and ci.usuario_estorno is null)
                        or ci.data_identificacao > :data_base)
               ) ac

        union all
        ------------------------------------------------------------------
        -- 10. unidentified bank credits (origem CI)
        ------------------------------------------------------------------
        select 2 codigo_grande_grupo
           ,   'PASSIVO' descricao_grande_grupo
           ,   202 codigo_grupo
           ,   'ADIANTAMENTOS' descricao_grupo
           ,   'CI' origem
           ,   2 codigo_subgrupo
           ,   'CREDITOS NÃO IDENTIFICADOS' descricao_subgrupo
           ,   null detalhes_1
           ,   null detalhes_2
           ,   sum(cni.saldo) saldo
           ,   - sum(cni.saldo) saldo_computado
          from (select idf.codigo_empresa
                   ,   idf.id_credito_indefinido
                   ,   idf.valor - sum(idf.valor_identificado) saldo
                  from (
                        -- Titulo
                        select c.codigo_empresa
                           ,   c.id_credito_indefinido
                           ,   c.sequencial_movimento_bancario
                           ,   c.data_movimento
                           ,   c.codigo_banco
                           ,   c.numero_conta
                           ,   c.documento
                           ,   c.valor
                           ,   c.estornado
                           ,   case when rt.id_recebimento_titulo is null then 0
                                    else rt.valor_liquido
                               end valor_identificado
                          from credito c
                          left join zelto_fin.credito_identificado cid
                            on cid.id_credito_indefinido = c.id_credito_indefinido
                          left join zelto_fin.recebimento_titulo rt
                            on rt.id_recebimento_titulo = cid.id_recebimento_titulo
                         where c.tipo = 'I'
                           and c.data_movimento between :data_inicial and :data_final
                           and (rt.data is null or rt.data <= :data_base)

                        union all
                        -- Cheque
                        select c.codigo_empresa
                           ,   c.id_credito_indefinido
                           ,   c.sequencial_movimento_bancario
                           ,   c.data_movimento
                           ,   c.codigo_banco
                           ,   c.numero_conta
                           ,   c.documento
                           ,   c.valor
                           ,   c.estornado
                           ,   mcp.valor_liquido valor_identificado
                          from credito c
                          join zelto_fin.movimento_cheque_pre mcp
                            on mcp.sequencial_movimento_bancario = c.sequencial_movimento_bancario
                         where c.tipo = 'I'
                           and c.data_movimento between :data_inicial and :data_final
                           and mcp.data <= :data_base

                        union all
                        -- Devolucao
                        select c.codigo_empresa
                           ,   c.id_credito_indefinido
                           ,   c.sequencial_movimento_bancario
                           ,   c.data_movimento
                           ,   c.codigo_banco
                           ,   c.numero_conta
                           ,   c.documento
                           ,   c.valor
                           ,   c.estornado
                           ,   mbd.valor valor_identificado
                          from credito c
                          join zelto_fin.credito_identificado_devolucao cid
                            on cid.id_credito_indefinido = c.id_credito_indefinido
                          join zelto_fin.movimento_bancario mbd
                            on mbd.sequencial_movimento_bancario = cid.sequencial_movimento_bancario
                         where c.tipo = 'I'
                           and c.data_movimento between :data_inicial and :data_final
                           and mbd.data <= :data_base

                        union all
                        -- Pendente
                        select c.codigo_empresa
                           ,   c.id_credito_indefinido
                           ,   c.sequencial_movimento_bancario
                           ,   c.data_movimento
                           ,   c.codigo_banco
                           ,   c.numero_conta
                           ,   c.documento
                           ,   c.valor
                           ,   c.estornado
                           ,   0 valor_identificado
                          from credito c
                         where c.tipo = 'I'
                           and c.data_movimento between :data_inicial and :data_final
                           and not exists (select 1
                                             from zelto_fin.recebimento_titulo rt
                                            where rt.sequencial_movimento_bancario = c.sequencial_movimento_bancario
                                              and rt.data <= :data_base)
                           and not exists (select 1
                                             from zelto_fin.movimento_cheque_pre mcp
                                            where mcp.sequencial_movimento_bancario = c.sequencial_movimento_bancario
                                              and mcp.data <= :data_base)
                           and not exists (select 1
                                             from zelto_fin.credito_identificado_devolucao cid
                                             join zelto_fin.movimento_bancario mbd
                                               on mbd.sequencial_movimento_bancario = cid.sequencial_movimento_bancario
                                            where cid.id_credito_indefinido = c.id_credito_indefinido
                                              and mbd.data <= :data_base)

                        union all
                        -- Pendente Indevido
                        select c.codigo_empresa
                           ,   c.id_credito_indefinido
                           ,   c.sequencial_movimento_bancario
                           ,   c.data_movimento
                           ,   c.codigo_banco
                           ,   c.numero_conta
                           ,   c.documento
                           ,   c.valor
                           ,   c.estornado
                           ,   0 valor_identificado
                          from credito c
                         where c.tipo = 'V'
                           and c.data_movimento between :data_inicial and :data_final
                           and (c.data_devolucao is null or c.data_devolucao >= :data_base)

                        union all
                        -- Devolucao Indevido
                        select c.codigo_empresa
                           ,   c.id_credito_indefinido
                           ,   c.sequencial_movimento_bancario
                           ,   c.data_movimento
                           ,   c.codigo_banco
                           ,   c.numero_conta
                           ,   c.documento
                           ,   c.valor
                           ,   c.estornado
                           ,   c.valor valor_identificado
                          from credito c
                         where c.tipo = 'V'
                           and c.data_devolucao between :data_inicial and :data_final
                       ) idf
                 group by idf.codigo_empresa
                     ,    idf.id_credito_indefinido
                     ,    idf.sequencial_movimento_bancario
                     ,    idf.data_movimento
                     ,    idf.codigo_banco
                     ,    idf.numero_conta
                     ,    idf.documento
                     ,    idf.valor
                     ,    idf.estornado
                having idf.valor - sum(idf.valor_identificado) > 0
                   and idf.estornado = 0
               ) cni

        union all
        ------------------------------------------------------------------
        -- 11. sundry payables (group 299)
        ------------------------------------------------------------------
        select 2 codigo_grande_grupo
           ,   'PASSIVO' descricao_grande_grupo
           ,   299 codigo_grupo
           ,   'DIVERSOS' descricao_grupo
           ,   pd.origem
           ,   pd.conta codigo_subgrupo
           ,   pd.descricao descricao_subgrupo
           ,   null detalhes_1
           ,   null detalhes_2
           ,   sum(pd.valor) saldo
           ,   - sum(pd.valor) saldo_computado
          from (select tp.origem
                   ,   ctb.conta
                   ,   ctb.descricao
                   ,   round(zelto_fin.pkg_titulo_pagar.valor_aberto(tp.sequencial_titulo_pagar, :data_base)
                             * (ctp.valor / tp.valor), 2) valor
                  from zelto_fin.titulo_pagar tp
                  join zelto_fin.custo_titulo_pagar ctp
                    on ctp.sequencial_titulo_pagar = tp.sequencial_titulo_pagar
                  join zelto_ger.empenho emp
                    on emp.codigo_empenho = ctp.codigo_empenho
                  join zelto_ger.grupo_empenho ge
                    on ge.codigo_grupo_empenho = emp.codigo_grupo_empenho
                  left join zelto_fis.conta_contabil ctb
                    on ctb.codigo_conta_contabil = emp.codigo_conta_contabil
                 where tp.origem in ('D', 'T')
                   and (tp.data_baixa is null or tp.data_baixa > :data_base)
                   and tp.codigo_empresa_local = decode(:codigo_empresa_local, 0, tp.codigo_empresa_local, :codigo_empresa_local)
                   and tp.sequencial_titulo_pagar > 0
                   and tp.data_emissao between :data_inicial and :data_final
                   and tp.codigo_empresa = decode(:codigo_empresa, 0, tp.codigo_empresa, :codigo_empresa)
                   and (:codigo_empresa <> 0
                        or tp.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
                   and ge.tipo = 'P'
               ) pd
         group by pd.origem
             ,    pd.conta
             ,    pd.descricao
       ) linhas
 order by linhas.codigo_grupo nulls first
     ,    linhas.codigo_subgrupo
     ,    linhas.detalhes_1
     ,    linhas.origem
     ,    linhas.descricao_subgrupo
     ,    linhas.saldo
     ,    linhas.detalhes_2
     ,    rowcontrol_num
