-- Qr_Detalhes_05_AdiantamentosFornecedores: the documents behind the balance sheet lines of section 5,
-- supplier advances (origem AF): the advance titles still open.
--
-- Parameters: those of Qr_Relatorio (:codigo_empresa, :codigo_empresa_local,
-- :data_inicial, :data_final, :data_base, :ocultar_saldo_zero), bound alike,
-- and the line asked for: :linha 0 gives the documents of every line of the
-- section; 1 only those of the line whose :linha_grupo, :linha_origem,
-- :linha_subgrupo and :linha_detalhes_1 are given (a null key part matches a
-- null). For every line the rows' valor add up to the line's saldo.
with empresa_permitida as (
       -- companies the session's user may see: "all companies" means these
       select e.codigo_empresa
         from zelto_fis.empresa e
        where zelto.permissao_empresa(e.codigo_empresa) = 1
     )
     ,   adiantamento as (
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
     )
select d.codigo_grande_grupo
   ,   d.codigo_grupo
   ,   d.origem
   ,   d.codigo_subgrupo
   ,   d.detalhes_1
   ,   d.documento
   ,   d.parceiro
   ,   d.data
   ,   d.valor
  from (
        -- the advances still open at the base date, one row an advance title
        -- (and advance value): what was paid less what came back since
        select 1 codigo_grande_grupo
           ,   104 codigo_grupo
           ,   'AF' origem
           ,   1 codigo_subgrupo
           ,   null detalhes_1
           ,   nvl(adt.numero_titulo, to_char(adt.sequencial_titulo_pagar)) documento
           ,   adt.razao_social_fornecedor parceiro
           ,   adt.data_baixa data
           ,   adt.valor_adiantamento - adt.compensado - adt.resarcido valor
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
       ) d
 where (:linha = 0
        or (    (d.codigo_grupo = :linha_grupo or (d.codigo_grupo is null and :linha_grupo is null))
            and d.origem = :linha_origem
            and (d.codigo_subgrupo = :linha_subgrupo or (d.codigo_subgrupo is null and :linha_subgrupo is null))
            and (d.detalhes_1 = :linha_detalhes_1 or (d.detalhes_1 is null and :linha_detalhes_1 is null))))
/* Clausula WHERE */
/* Clausula ORDER BY */
 order by d.codigo_grupo
     ,    d.codigo_subgrupo
     ,    d.detalhes_1
     ,    d.origem
     ,    d.data
     ,    d.documento
     ,    d.valor
