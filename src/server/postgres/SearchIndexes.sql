-- Version 8: the register's search box compares the code's text and the description in
-- capitals without accents, each through LIKE '%...%' (TO_CHAR(code) and
-- TRANSLATE(UPPER(description), accented capitals, plain ones) as the statement writes
-- them): a trigram index of each of those expressions, in the dialect's own spelling so that
-- the planner finds them in the statements it writes, answers without reading the whole
-- table. The accented capitals are the search box's own, in its order.
CREATE INDEX IF NOT EXISTS ix_historico_codigo_trgm
  ON quira_fis.historico USING gin (quira.ora_to_char(codigo_historico) @TRGM@.gin_trgm_ops);
CREATE INDEX IF NOT EXISTS ix_historico_descricao_plain_trgm
  ON quira_fis.historico USING gin (
    quira.ora_translate(quira.ora_upper(descricao), 'ÁÀÂÃÄÅÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝ',
                        'AAAAAAEEEEIIIIOOOOOUUUUCNY') @TRGM@.gin_trgm_ops);
