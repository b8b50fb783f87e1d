-- Triggers that keep the histories the server routines read.
--
-- Each history row holds a running total at the end of one day (the whole
-- part of the date), in millionths, so sums stay exact. A value becomes
-- millionths through zelto__milionesimos (server/Millionths.h), the rounding
-- of the routines that read the histories: a connection that writes these
-- tables must have it registered, as every session has. A change on a day
-- adds its difference to that day's row and to every later row of the same
-- key; inserting in date order touches one row.

------------------------------------------------------------------------------
-- Bank balances: zelto_fin__saldo_conta -> zelto_fin__historico_saldo_conta
------------------------------------------------------------------------------

CREATE TRIGGER zelto_fin__saldo_conta_ai AFTER INSERT ON zelto_fin__saldo_conta
BEGIN
    INSERT OR IGNORE INTO zelto_fin__historico_saldo_conta
        (sequencial_conta_corrente, data, saldo_milionesimos)
    VALUES (NEW.sequencial_conta_corrente, CAST(NEW.data AS INTEGER),
            coalesce((SELECT h.saldo_milionesimos
                        FROM zelto_fin__historico_saldo_conta h
                       WHERE h.sequencial_conta_corrente = NEW.sequencial_conta_corrente
                         AND h.data < CAST(NEW.data AS INTEGER)
                       ORDER BY h.data DESC LIMIT 1), 0));
    UPDATE zelto_fin__historico_saldo_conta
       SET saldo_milionesimos = saldo_milionesimos
           + zelto__milionesimos(coalesce(NEW.valor_credito, 0))
           - zelto__milionesimos(coalesce(NEW.valor_debito, 0))
     WHERE sequencial_conta_corrente = NEW.sequencial_conta_corrente
       AND data >= CAST(NEW.data AS INTEGER);
END;

CREATE TRIGGER zelto_fin__saldo_conta_ad AFTER DELETE ON zelto_fin__saldo_conta
BEGIN
    UPDATE zelto_fin__historico_saldo_conta
       SET saldo_milionesimos = saldo_milionesimos
           - zelto__milionesimos(coalesce(OLD.valor_credito, 0))
           + zelto__milionesimos(coalesce(OLD.valor_debito, 0))
     WHERE sequencial_conta_corrente = OLD.sequencial_conta_corrente
       AND data >= CAST(OLD.data AS INTEGER);
END;

-- A changed day counts as the old day removed and the new one added: the
-- update trigger is the delete trigger's body, then the insert trigger's,
-- written here when the schema is built (server/CMakeLists.txt).
-- @update-trigger zelto_fin__saldo_conta

------------------------------------------------------------------------------
-- Stock: zelto_mat__movimento_estoque -> historico_estoque, estoque,
-- historico_custo_medio (entries only)
------------------------------------------------------------------------------

CREATE TRIGGER zelto_mat__movimento_estoque_ai AFTER INSERT ON zelto_mat__movimento_estoque
BEGIN
    INSERT OR IGNORE INTO zelto_mat__historico_estoque
        (codigo_material, codigo_almoxarifado, data, quantidade_milionesimos)
    VALUES (NEW.codigo_material, NEW.codigo_almoxarifado, CAST(NEW.data AS INTEGER),
            coalesce((SELECT h.quantidade_milionesimos
                        FROM zelto_mat__historico_estoque h
                       WHERE h.codigo_material = NEW.codigo_material
                         AND h.codigo_almoxarifado = NEW.codigo_almoxarifado
                         AND h.data < CAST(NEW.data AS INTEGER)
                       ORDER BY h.data DESC LIMIT 1), 0));
    UPDATE zelto_mat__historico_estoque
       SET quantidade_milionesimos = quantidade_milionesimos
           + CASE NEW.tipo WHEN 'E' THEN 1 ELSE -1 END
             * zelto__milionesimos(NEW.quantidade)
     WHERE codigo_material = NEW.codigo_material
       AND codigo_almoxarifado = NEW.codigo_almoxarifado
       AND data >= CAST(NEW.data AS INTEGER);
    INSERT OR IGNORE INTO zelto_mat__estoque (codigo_almoxarifado, codigo_material, quantidade)
    VALUES (NEW.codigo_almoxarifado, NEW.codigo_material, 0);
    UPDATE zelto_mat__estoque
       SET quantidade = (SELECT h.quantidade_milionesimos
                           FROM zelto_mat__historico_estoque h
                          WHERE h.codigo_material = NEW.codigo_material
                            AND h.codigo_almoxarifado = NEW.codigo_almoxarifado
                          ORDER BY h.data DESC LIMIT 1) / 1000000.0
         , data_ultimo_movimento = (SELECT max(h.data)
                                      FROM zelto_mat__historico_estoque h
                                     WHERE h.codigo_material = NEW.codigo_material
                                       AND h.codigo_almoxarifado = NEW.codigo_almoxarifado)
     WHERE codigo_almoxarifado = NEW.codigo_almoxarifado
       AND codigo_material = NEW.codigo_material;
    INSERT OR IGNORE INTO zelto_mat__historico_custo_medio
        (codigo_material, codigo_empresa, data, quantidade_milionesimos, valor_milionesimos)
    SELECT NEW.codigo_material, NEW.codigo_empresa, CAST(NEW.data AS INTEGER),
           coalesce(p.quantidade_milionesimos, 0), coalesce(p.valor_milionesimos, 0)
      FROM (SELECT 1) LEFT JOIN
           (SELECT h.quantidade_milionesimos, h.valor_milionesimos
              FROM zelto_mat__historico_custo_medio h
             WHERE h.codigo_material = NEW.codigo_material
               AND h.codigo_empresa = NEW.codigo_empresa
               AND h.data < CAST(NEW.data AS INTEGER)
             ORDER BY h.data DESC LIMIT 1) p
     WHERE NEW.tipo = 'E' AND NEW.custo_unitario IS NOT NULL;
    UPDATE zelto_mat__historico_custo_medio
       SET quantidade_milionesimos = quantidade_milionesimos
               + zelto__milionesimos(NEW.quantidade),
           valor_milionesimos = valor_milionesimos
               + zelto__milionesimos(NEW.quantidade, NEW.custo_unitario)
     WHERE NEW.tipo = 'E' AND NEW.custo_unitario IS NOT NULL
       AND codigo_material = NEW.codigo_material
       AND codigo_empresa = NEW.codigo_empresa
       AND data >= CAST(NEW.data AS INTEGER);
END;

CREATE TRIGGER zelto_mat__movimento_estoque_ad AFTER DELETE ON zelto_mat__movimento_estoque
BEGIN
    UPDATE zelto_mat__historico_estoque
       SET quantidade_milionesimos = quantidade_milionesimos
           - CASE OLD.tipo WHEN 'E' THEN 1 ELSE -1 END
             * zelto__milionesimos(OLD.quantidade)
     WHERE codigo_material = OLD.codigo_material
       AND codigo_almoxarifado = OLD.codigo_almoxarifado
       AND data >= CAST(OLD.data AS INTEGER);
    UPDATE zelto_mat__estoque
       SET quantidade = coalesce((SELECT h.quantidade_milionesimos
                                    FROM zelto_mat__historico_estoque h
                                   WHERE h.codigo_material = OLD.codigo_material
                                     AND h.codigo_almoxarifado = OLD.codigo_almoxarifado
                                   ORDER BY h.data DESC LIMIT 1), 0) / 1000000.0
         , data_ultimo_movimento = (SELECT max(h.data)
                                      FROM zelto_mat__historico_estoque h
                                     WHERE h.codigo_material = OLD.codigo_material
                                       AND h.codigo_almoxarifado = OLD.codigo_almoxarifado)
     WHERE codigo_almoxarifado = OLD.codigo_almoxarifado
       AND codigo_material = OLD.codigo_material;
    UPDATE zelto_mat__historico_custo_medio
       SET quantidade_milionesimos = quantidade_milionesimos
               - zelto__milionesimos(OLD.quantidade),
           valor_milionesimos = valor_milionesimos
               - zelto__milionesimos(OLD.quantidade, OLD.custo_unitario)
     WHERE OLD.tipo = 'E' AND OLD.custo_unitario IS NOT NULL
       AND codigo_material = OLD.codigo_material
       AND codigo_empresa = OLD.codigo_empresa
       AND data >= CAST(OLD.data AS INTEGER);
END;

-- A changed movement counts as the old one removed and the new one added,
-- made the same way.
-- @update-trigger zelto_mat__movimento_estoque

------------------------------------------------------------------------------
-- The latest average-cost row of each material and company, so that the cost
-- at a date after the last entry is read from a small table.
------------------------------------------------------------------------------

CREATE TRIGGER zelto_mat__historico_custo_medio_ai AFTER INSERT ON zelto_mat__historico_custo_medio
BEGIN
    INSERT OR REPLACE INTO zelto_mat__custo_medio_atual
        (codigo_material, codigo_empresa, data, quantidade_milionesimos, valor_milionesimos)
    SELECT h.codigo_material, h.codigo_empresa, h.data, h.quantidade_milionesimos, h.valor_milionesimos
      FROM zelto_mat__historico_custo_medio h
     WHERE h.codigo_material = NEW.codigo_material
       AND h.codigo_empresa = NEW.codigo_empresa
     ORDER BY h.data DESC LIMIT 1;
END;

CREATE TRIGGER zelto_mat__historico_custo_medio_au AFTER UPDATE ON zelto_mat__historico_custo_medio
BEGIN
    INSERT OR REPLACE INTO zelto_mat__custo_medio_atual
        (codigo_material, codigo_empresa, data, quantidade_milionesimos, valor_milionesimos)
    SELECT h.codigo_material, h.codigo_empresa, h.data, h.quantidade_milionesimos, h.valor_milionesimos
      FROM zelto_mat__historico_custo_medio h
     WHERE h.codigo_material = NEW.codigo_material
       AND h.codigo_empresa = NEW.codigo_empresa
     ORDER BY h.data DESC LIMIT 1;
END;
