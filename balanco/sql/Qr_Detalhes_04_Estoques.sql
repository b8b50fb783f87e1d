-- Qr_Detalhes_04_Estoques: the documents behind the balance sheet lines of section 4,
-- stock by location (origem E): each material's value.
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
        -- the value of each material in each chosen stock location: quantity
        -- times average cost, rounded to six places per term as the line adds
        -- them (a material with several sales products counts once per product)
        select 1 codigo_grande_grupo
           ,   103 codigo_grupo
           ,   'E' origem
           ,   est.codigo_almoxarifado codigo_subgrupo
           ,   null detalhes_1
           ,   to_char(est.codigo_material) documento
           ,   mt.descricao parceiro
           ,   to_date(:data_final) data
           ,   est.valor
              -- summed per location and material first, named afterwards
          from (select al.codigo_almoxarifado
                   ,   m.codigo_material
                   ,   sum(round(nvl(zelto_mat.estoque_atual_almoxarifado(m.codigo_material, al.codigo_almoxarifado, to_date(:data_final))
                                     * zelto_mat.custo_medio(m.codigo_material, to_date(:data_final), al.codigo_empresa), 0), 6)) valor
                  from zelto_mat.almoxarifado al
                  join zelto_mat.estoque es
                    on es.codigo_almoxarifado = al.codigo_almoxarifado
                  join zelto_mat.material m
                    on m.codigo_material = es.codigo_material
                  join zelto_ven.produto pr
                    on pr.codigo_material = m.codigo_material
                 where al.codigo_empresa = decode(nvl(:codigo_empresa, 0), 0, al.codigo_empresa, :codigo_empresa)
                   and (nvl(:codigo_empresa, 0) <> 0
                        or al.codigo_empresa in (select ep.codigo_empresa from empresa_permitida ep))
                   and al.codigo_almoxarifado in (select ci.numero from zelto.clausula_in ci where ci.chave = 1)
                   and (:linha = 0 or al.codigo_almoxarifado = :linha_subgrupo)
                   and exists (select 1
                                 from zelto_mat.familia fa
                                where fa.codigo_familia = m.codigo_familia)
                   and exists (select 1
                                 from zelto_mat.grupo gr
                                where gr.codigo_grupo = m.codigo_grupo
                                  and gr.codigo_familia = m.codigo_familia)
                   and m.aplicacao_direta <> 1
                 group by al.codigo_almoxarifado
                     ,    m.codigo_material
               ) est
          join zelto_mat.material mt
            on mt.codigo_material = est.codigo_material
         where est.valor <> 0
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
