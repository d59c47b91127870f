-- The refusal of a row that another user changed or deleted after it was read says to read
-- the list again with F5 (Atualiza) instead of closing the screen. A text the administrator
-- changed stays as it is.
UPDATE quira.mensagem_erro
   SET mensagem = 'O registro foi alterado ou excluído por outro usuário depois de lido.' || E'\n' ||
                  'Pressione F5 (Atualiza) para ler a lista novamente e refaça a alteração.'
 WHERE id = 11
   AND mensagem = 'O registro foi alterado ou excluído por outro usuário depois de lido.' || E'\n' ||
                  'Feche a tela e abra-a novamente para ver os dados atuais.';

-- What a message says in the other languages (2 Spanish, 3 English), by the message's id.
CREATE TABLE IF NOT EXISTS quira.mensagem_erro_idioma (
  id       numeric(9) NOT NULL,
  idioma   numeric(1) NOT NULL,
  mensagem varchar(2000) NOT NULL,
  PRIMARY KEY (id, idioma)
);
GRANT SELECT ON quira.mensagem_erro_idioma TO PUBLIC;
INSERT INTO quira.mensagem_erro_idioma (id, idioma, mensagem) VALUES
(11, 2, 'El registro fue modificado o eliminado por otro usuario después de leído.' || E'\n' ||
        'Pulse F5 (Actualiza) para leer la lista de nuevo y rehaga la modificación.'),
(11, 3, 'The entry was changed or deleted by another user after it was read.' || E'\n' ||
        'Press F5 (Refresh) to read the list again and make the change again.')
ON CONFLICT DO NOTHING;

-- QUIRA.PKG_ERRO.MENSAGEM_ERRO_IDIOMA: QUIRA.PKG_ERRO.MENSAGEM_ERRO's text with each message
-- in the language given when it has a translation.
CREATE OR REPLACE FUNCTION quira.pkg_erro$mensagem_erro_idioma(p_erro text, p_idioma numeric)
RETURNS text LANGUAGE plpgsql STABLE SET search_path = pg_catalog AS $$
DECLARE
  v_shown text := quira.pkg_erro$mensagem_erro(p_erro);
  r record;
BEGIN
  IF coalesce(p_idioma, 1) = 1 THEN
    RETURN v_shown;
  END IF;
  -- The messages found, each replaced by its translation (a message is whole lines).
  FOR r IN
    SELECT f.mensagem, t.mensagem AS traducao
      FROM quira.mensagem_erro f
      JOIN quira.mensagem_erro_idioma t ON t.id = f.id AND t.idioma = p_idioma
     WHERE f.padrao <> '' AND strpos(coalesce(p_erro, ''), f.padrao) > 0
       AND strpos(f.mensagem, '%s') = 0
  LOOP
    v_shown := replace(v_shown, r.mensagem, r.traducao);
  END LOOP;
  RETURN v_shown;
END
$$;
