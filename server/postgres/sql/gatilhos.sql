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
-- Bank balances: zelto_fin.saldo_conta -> zelto_fin.historico_saldo_conta
------------------------------------------------------------------------------

CREATE FUNCTION zelto_fin.saldo_conta_historico() RETURNS trigger
    LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('DELETE', 'UPDATE') THEN
        UPDATE zelto_fin.historico_saldo_conta
           SET saldo_milionesimos = saldo_milionesimos
               - zelto.milionesimos(coalesce(OLD.valor_credito, 0))
               + zelto.milionesimos(coalesce(OLD.valor_debito, 0))
         WHERE sequencial_conta_corrente = OLD.sequencial_conta_corrente
           AND data >= date_trunc('day', OLD.data);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        INSERT INTO zelto_fin.historico_saldo_conta
            (sequencial_conta_corrente, data, saldo_milionesimos)
        VALUES (NEW.sequencial_conta_corrente, date_trunc('day', NEW.data),
                coalesce((SELECT h.saldo_milionesimos
                            FROM zelto_fin.historico_saldo_conta h
                           WHERE h.sequencial_conta_corrente = NEW.sequencial_conta_corrente
                             AND h.data < date_trunc('day', NEW.data)
                           ORDER BY h.data DESC LIMIT 1), 0))
        ON CONFLICT DO NOTHING;
        UPDATE zelto_fin.historico_saldo_conta
           SET saldo_milionesimos = saldo_milionesimos
               + zelto.milionesimos(coalesce(NEW.valor_credito, 0))
               - zelto.milionesimos(coalesce(NEW.valor_debito, 0))
         WHERE sequencial_conta_corrente = NEW.sequencial_conta_corrente
           AND data >= date_trunc('day', NEW.data);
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
        UPDATE zelto_mat.historico_estoque
           SET quantidade_milionesimos = quantidade_milionesimos
               - CASE OLD.tipo WHEN 'E' THEN 1 ELSE -1 END * zelto.milionesimos(OLD.quantidade)
         WHERE codigo_material = OLD.codigo_material
           AND codigo_almoxarifado = OLD.codigo_almoxarifado
           AND data >= date_trunc('day', OLD.data);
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
            UPDATE zelto_mat.historico_custo_medio
               SET quantidade_milionesimos = quantidade_milionesimos
                       - zelto.milionesimos(OLD.quantidade),
                   valor_milionesimos = valor_milionesimos
                       - zelto.milionesimos(OLD.quantidade, OLD.custo_unitario)
             WHERE codigo_material = OLD.codigo_material
               AND codigo_empresa = OLD.codigo_empresa
               AND data >= date_trunc('day', OLD.data);
        END IF;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        INSERT INTO zelto_mat.historico_estoque
            (codigo_material, codigo_almoxarifado, data, quantidade_milionesimos)
        VALUES (NEW.codigo_material, NEW.codigo_almoxarifado, date_trunc('day', NEW.data),
                coalesce((SELECT h.quantidade_milionesimos
                            FROM zelto_mat.historico_estoque h
                           WHERE h.codigo_material = NEW.codigo_material
                             AND h.codigo_almoxarifado = NEW.codigo_almoxarifado
                             AND h.data < date_trunc('day', NEW.data)
                           ORDER BY h.data DESC LIMIT 1), 0))
        ON CONFLICT DO NOTHING;
        UPDATE zelto_mat.historico_estoque
           SET quantidade_milionesimos = quantidade_milionesimos
               + CASE NEW.tipo WHEN 'E' THEN 1 ELSE -1 END * zelto.milionesimos(NEW.quantidade)
         WHERE codigo_material = NEW.codigo_material
           AND codigo_almoxarifado = NEW.codigo_almoxarifado
           AND data >= date_trunc('day', NEW.data);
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
            INSERT INTO zelto_mat.historico_custo_medio
                (codigo_material, codigo_empresa, data, quantidade_milionesimos, valor_milionesimos)
            SELECT NEW.codigo_material, NEW.codigo_empresa, date_trunc('day', NEW.data),
                   coalesce(p.quantidade_milionesimos, 0), coalesce(p.valor_milionesimos, 0)
              FROM (SELECT 1) um LEFT JOIN
                   (SELECT h.quantidade_milionesimos, h.valor_milionesimos
                      FROM zelto_mat.historico_custo_medio h
                     WHERE h.codigo_material = NEW.codigo_material
                       AND h.codigo_empresa = NEW.codigo_empresa
                       AND h.data < date_trunc('day', NEW.data)
                     ORDER BY h.data DESC LIMIT 1) p ON true
            ON CONFLICT DO NOTHING;
            UPDATE zelto_mat.historico_custo_medio
               SET quantidade_milionesimos = quantidade_milionesimos
                       + zelto.milionesimos(NEW.quantidade),
                   valor_milionesimos = valor_milionesimos
                       + zelto.milionesimos(NEW.quantidade, NEW.custo_unitario)
             WHERE codigo_material = NEW.codigo_material
               AND codigo_empresa = NEW.codigo_empresa
               AND data >= date_trunc('day', NEW.data);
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
