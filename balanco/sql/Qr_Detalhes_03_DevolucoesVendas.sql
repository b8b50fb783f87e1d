-- Qr_Detalhes_03_DevolucoesVendas: the documents behind the balance sheet lines of section 3,
-- sales returns (origem DV): the return reports still to settle.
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
        -- the return reports with a balance still to settle, one row a report
        select 1 codigo_grande_grupo
           ,   102 codigo_grupo
           ,   'DV' origem
           ,   9999 codigo_subgrupo
           ,   null detalhes_1
           ,   bo.documento
           ,   cl.razao_social parceiro
           ,   bo.data
           ,   - bo.valor_saldo valor
          from (select b.codigo_cliente
                   ,   nvl(b.numero_boletim, to_char(b.id_boletim_ocorrencia_dev)) documento
                   ,   b.data
                   ,   zelto_ven.pkg_boletim_ocorrencia_dev.valor_saldo(b.id_boletim_ocorrencia_dev, 'D') valor_saldo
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
                                 from zelto_ven.boletim_ocorrencia_dev_item bi
                                 join zelto_ven.produto p
                                   on p.sequencial_produto = bi.sequencial_produto
                                where bi.id_boletim_ocorrencia_dev = b.id_boletim_ocorrencia_dev)
               ) bo
          join zelto_fin.cliente cl
            on cl.codigo_cliente = bo.codigo_cliente
         where bo.valor_saldo > 0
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
