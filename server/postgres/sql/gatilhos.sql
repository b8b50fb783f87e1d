-- Triggers that keep the histories the server routines read, on PostgreSQL.
--
-- The same histories as server/sql/gatilhos.sql, with the same rule: each
-- history row holds a running total at the end of one day (the date at
-- midnight), in whole millionths, rounded half away from zero at the sixth
-- decimal (zelto.milionesimos). A change on a day adds its difference to that
-- day's row and to every later row of the same key. A changed row counts as
-- the old row removed and the new one added.

CREATE FUNCTION zelto.milionesimos(v numeric) RETURNS bigint
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS $$ SELECT round(v * 1000000)::bigint $$;

CREATE FUNCTION zelto.milionesimos(a numeric, b numeric) RETURNS bigint
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS $$ SELECT round(a * b * 1000000)::bigint $$;

------------------------------------------------------------------------------
-- The running totals of one key of a history table, for the three histories
-- alike: each of p_mudancas is added to its column (p_colunas) in the key's
-- row of the day holding p_data and in every later row of the key. With
-- p_cria, a day without its row gets one first, carrying the totals of the
-- last day before it (0 without one). The table, key and columns are the
-- triggers' own names, written into the statements quoted; the values travel
-- as parameters.
------------------------------------------------------------------------------

CREATE FUNCTION zelto.acumula_historico(p_tabela regclass, p_chave text[], p_valores bigint[],
                                        p_data timestamp, p_colunas text[],
                                        p_mudancas bigint[], p_cria boolean) RETURNS void
    LANGUAGE plpgsql AS $$
DECLARE
    da_chave text := '';
    chaves text := '';
    colunas text := '';
    anteriores text := '';
    somas text := '';
    i int;
BEGIN
    FOR i IN 1 .. array_length(p_chave, 1) LOOP
        da_chave := da_chave || format('%I = $1[%s] AND ', p_chave[i], i);
        chaves := chaves || format('%I, ', p_chave[i]);
    END LOOP;
    FOR i IN 1 .. array_length(p_colunas, 1) LOOP
        colunas := colunas || format(', %I', p_colunas[i]);
        anteriores := anteriores || format(', coalesce(p.%I, 0)', p_colunas[i]);
        somas := somas || format('%s%I = %I + $3[%s]', CASE WHEN i > 1 THEN ', ' ELSE '' END,
                                 p_colunas[i], p_colunas[i], i);
    END LOOP;
    IF p_cria THEN
        EXECUTE format('INSERT INTO %s (%sdata%s) SELECT %s$2%s FROM (SELECT 1) um LEFT JOIN '
                       '(SELECT %s FROM %s WHERE %sdata < $2 ORDER BY data DESC LIMIT 1) p '
                       'ON true ON CONFLICT DO NOTHING',
                       p_tabela, chaves, colunas,
                       (SELECT string_agg(format('$1[%s], ', n), '')
                          FROM generate_series(1, array_length(p_chave, 1)) n),
                       anteriores, substr(colunas, 3), p_tabela, da_chave)
            USING p_valores, date_trunc('day', p_data), p_mudancas;
    END IF;
    EXECUTE format('UPDATE %s SET %s WHERE %sdata >= $2', p_tabela, somas, da_chave)
        USING p_valores, date_trunc('day', p_data), p_mudancas;
END $$;

------------------------------------------------------------------------------
-- Bank balances: zelto_fin.saldo_conta -> zelto_fin.historico_saldo_conta
------------------------------------------------------------------------------

CREATE FUNCTION zelto_fin.saldo_conta_historico() RETURNS trigger
    LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('DELETE', 'UPDATE') THEN
        PERFORM zelto.acumula_historico(
            'zelto_fin.historico_saldo_conta', '{sequencial_conta_corrente}',
            ARRAY[OLD.sequencial_conta_corrente], OLD.data, '{saldo_milionesimos}',
            ARRAY[zelto.milionesimos(coalesce(OLD.valor_debito, 0))
                  - zelto.milionesimos(coalesce(OLD.valor_credito, 0))], false);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM zelto.acumula_historico(
            'zelto_fin.historico_saldo_conta', '{sequencial_conta_corrente}',
            ARRAY[NEW.sequencial_conta_corrente], NEW.data, '{saldo_milionesimos}',
            ARRAY[zelto.milionesimos(coalesce(NEW.valor_credito, 0))
                  - zelto.milionesimos(coalesce(NEW.valor_debito, 0))], true);
    END IF;
    RETURN NULL;
END $$;

CREATE TRIGGER saldo_conta_historico
    AFTER INSERT OR UPDATE OR DELETE ON zelto_fin.saldo_conta
    FOR EACH ROW EXECUTE FUNCTION zelto_fin.saldo_conta_historico();

------------------------------------------------------------------------------
-- Stock: zelto_mat.movimento_estoque -> historico_estoque, estoque,
-- historico_custo_medio (entries only)
------------------------------------------------------------------------------

CREATE FUNCTION zelto_mat.movimento_estoque_historico() RETURNS trigger
    LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('DELETE', 'UPDATE') THEN
        PERFORM zelto.acumula_historico(
            'zelto_mat.historico_estoque', '{codigo_material, codigo_almoxarifado}',
            ARRAY[OLD.codigo_material, OLD.codigo_almoxarifado], OLD.data,
            '{quantidade_milionesimos}',
            ARRAY[- CASE OLD.tipo WHEN 'E' THEN 1 ELSE -1 END * zelto.milionesimos(OLD.quantidade)],
            false);
        UPDATE zelto_mat.estoque
           SET quantidade = coalesce((SELECT h.quantidade_milionesimos
                                        FROM zelto_mat.historico_estoque h
                                       WHERE h.codigo_material = OLD.codigo_material
                                         AND h.codigo_almoxarifado = OLD.codigo_almoxarifado
                                       ORDER BY h.data DESC LIMIT 1), 0) / 1000000.0,
               data_ultimo_movimento = (SELECT max(h.data)
                                          FROM zelto_mat.historico_estoque h
                                         WHERE h.codigo_material = OLD.codigo_material
                                           AND h.codigo_almoxarifado = OLD.codigo_almoxarifado)
         WHERE codigo_almoxarifado = OLD.codigo_almoxarifado
           AND codigo_material = OLD.codigo_material;
        IF OLD.tipo = 'E' AND OLD.custo_unitario IS NOT NULL THEN
            PERFORM zelto.acumula_historico(
                'zelto_mat.historico_custo_medio', '{codigo_material, codigo_empresa}',
                ARRAY[OLD.codigo_material, OLD.codigo_empresa], OLD.data,
                '{quantidade_milionesimos, valor_milionesimos}',
                ARRAY[- zelto.milionesimos(OLD.quantidade),
                      - zelto.milionesimos(OLD.quantidade, OLD.custo_unitario)], false);
        END IF;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM zelto.acumula_historico(
            'zelto_mat.historico_estoque', '{codigo_material, codigo_almoxarifado}',
            ARRAY[NEW.codigo_material, NEW.codigo_almoxarifado], NEW.data,
            '{quantidade_milionesimos}',
            ARRAY[CASE NEW.tipo WHEN 'E' THEN 1 ELSE -1 END * zelto.milionesimos(NEW.quantidade)],
            true);
        INSERT INTO zelto_mat.estoque (codigo_almoxarifado, codigo_material, quantidade)
        VALUES (NEW.codigo_almoxarifado, NEW.codigo_material, 0)
        ON CONFLICT DO NOTHING;
        UPDATE zelto_mat.estoque
           SET quantidade = (SELECT h.quantidade_milionesimos
                               FROM zelto_mat.historico_estoque h
                              WHERE h.codigo_material = NEW.codigo_material
                                AND h.codigo_almoxarifado = NEW.codigo_almoxarifado
                              ORDER BY h.data DESC LIMIT 1) / 1000000.0,
               data_ultimo_movimento = (SELECT max(h.data)
                                          FROM zelto_mat.historico_estoque h
                                         WHERE h.codigo_material = NEW.codigo_material
                                           AND h.codigo_almoxarifado = NEW.codigo_almoxarifado)
         WHERE codigo_almoxarifado = NEW.codigo_almoxarifado
           AND codigo_material = NEW.codigo_material;
        IF NEW.tipo = 'E' AND NEW.custo_unitario IS NOT NULL THEN
            PERFORM zelto.acumula_historico(
                'zelto_mat.historico_custo_medio', '{codigo_material, codigo_empresa}',
                ARRAY[NEW.codigo_material, NEW.codigo_empresa], NEW.data,
                '{quantidade_milionesimos, valor_milionesimos}',
                ARRAY[zelto.milionesimos(NEW.quantidade),
                      zelto.milionesimos(NEW.quantidade, NEW.custo_unitario)], true);
        END IF;
    END IF;
    RETURN NULL;
END $$;

CREATE TRIGGER movimento_estoque_historico
    AFTER INSERT OR UPDATE OR DELETE ON zelto_mat.movimento_estoque
    FOR EACH ROW EXECUTE FUNCTION zelto_mat.movimento_estoque_historico();

------------------------------------------------------------------------------
-- The latest average-cost row of each material and company, so that the cost
-- at a date after the last entry is read from a small table.
------------------------------------------------------------------------------

CREATE FUNCTION zelto_mat.custo_medio_atual_mantem() RETURNS trigger
    LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO zelto_mat.custo_medio_atual
        (codigo_material, codigo_empresa, data, quantidade_milionesimos, valor_milionesimos)
    SELECT h.codigo_material, h.codigo_empresa, h.data, h.quantidade_milionesimos,
           h.valor_milionesimos
      FROM zelto_mat.historico_custo_medio h
     WHERE h.codigo_material = NEW.codigo_material
       AND h.codigo_empresa = NEW.codigo_empresa
     ORDER BY h.data DESC LIMIT 1
    ON CONFLICT (codigo_material, codigo_empresa) DO UPDATE
       SET data = EXCLUDED.data,
           quantidade_milionesimos = EXCLUDED.quantidade_milionesimos,
           valor_milionesimos = EXCLUDED.valor_milionesimos;
    RETURN NULL;
END $$;

CREATE TRIGGER historico_custo_medio_atual
    AFTER INSERT OR UPDATE ON zelto_mat.historico_custo_medio
    FOR EACH ROW EXECUTE FUNCTION zelto_mat.custo_medio_atual_mantem();
