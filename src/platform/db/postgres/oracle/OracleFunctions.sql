-- Oracle's built-in functions as the Oracle dialect's translated statements call them, where
-- PostgreSQL has none or one with other rules. Loaded with the suite's objects; loading it
-- again changes nothing (every object is created or replaced).
CREATE SCHEMA IF NOT EXISTS quira;

-- UPPER and LOWER on every letter, whatever the database's locale; Oracle has no empty
-- text, so none comes back.
CREATE OR REPLACE FUNCTION quira.ora_upper(p_text text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT NULLIF(upper(p_text COLLATE "und-x-icu"), '') $$;

CREATE OR REPLACE FUNCTION quira.ora_lower(p_text text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT NULLIF(lower(p_text COLLATE "und-x-icu"), '') $$;

-- Oracle takes a number where a text is wanted as its text (the search dialog's Upper on a
-- code column, say).
CREATE OR REPLACE FUNCTION quira.ora_upper(p_value numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT p_value::text $$;

CREATE OR REPLACE FUNCTION quira.ora_lower(p_value numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT p_value::text $$;

-- SUBSTR: position 0 counts as 1, a negative one counts from the end; a start past either
-- end, a length below 1, a NULL argument or an empty result gives NULL. Positions and
-- lengths are numbers of any size (a value beyond the integer range still has an answer).
CREATE OR REPLACE FUNCTION quira.ora_substr(p_text text, p_position numeric, p_length numeric)
RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
    n integer := char_length(p_text);
    pos numeric := trunc(p_position);
    len numeric := trunc(p_length);
    first integer;
BEGIN
    IF p_text IS NULL OR p_position IS NULL OR p_length IS NULL OR n = 0 THEN
        RETURN NULL;
    END IF;
    IF pos = 'NaN' OR abs(pos) > n OR len = 'NaN' OR len < 1 THEN
        RETURN NULL;
    END IF;
    first := CASE WHEN pos > 0 THEN pos WHEN pos = 0 THEN 1 ELSE n + pos + 1 END;
    RETURN NULLIF(substr(p_text, first, least(len, n)::integer), '');
END
$$;

CREATE OR REPLACE FUNCTION quira.ora_substr(p_text text, p_position numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT quira.ora_substr(p_text, p_position, char_length(p_text)::numeric) $$;

CREATE OR REPLACE FUNCTION quira.ora_substr(p_value numeric, p_position numeric,
                                             p_length numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT quira.ora_substr(p_value::text, p_position, p_length) $$;

CREATE OR REPLACE FUNCTION quira.ora_substr(p_value numeric, p_position numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT quira.ora_substr(p_value::text, p_position) $$;

-- TO_DATE with Oracle's date masks: DD, MM, MON, MONTH (Portuguese or English names),
-- YYYY, RRRR, YY, RR, HH24, HH, HH12, MI, SS, AM/PM, A.M./P.M.,
-- punctuation and "quoted text"; FM and FX change nothing. As lenient as Oracle about
-- punctuation and leading zeros; what the mask leaves out is this year and month, day 1,
-- midnight. A text that does not fit raises Oracle's ORA- text.
CREATE OR REPLACE FUNCTION quira.ora_to_date(p_text text, p_mask text)
RETURNS timestamp(0) without time zone
LANGUAGE plpgsql STABLE PARALLEL SAFE
AS $$
DECLARE
    t text := btrim(p_text, E' \t\r\n');
    n integer := char_length(btrim(p_text, E' \t\r\n'));
    i integer := 1;
    m integer := 1;
    mn integer := char_length(p_mask);
    y integer := extract(year FROM current_date)::integer;
    mo integer := extract(month FROM current_date)::integer;
    d integer := 1;
    hh integer := 0;
    mi integer := 0;
    ss integer := 0;
    h12 boolean := false;
    pm boolean := false;
    el text;
    word text;
    digits text;
    closing integer;
    c text;
    elements text[] := ARRAY['FM', 'FX', 'HH24', 'HH12', 'HH', 'YYYY', 'RRRR', 'YY', 'RR',
                             'MONTH', 'MON', 'MM', 'MI', 'DD', 'SS', 'AM', 'PM', 'A.M.', 'P.M.'];
    abbr text[] := ARRAY['JAN', 'FEV', 'MAR', 'ABR', 'MAI', 'JUN', 'JUL', 'AGO', 'SET', 'OUT',
                         'NOV', 'DEZ'];
    abbr_en text[] := ARRAY['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP',
                            'OCT', 'NOV', 'DEC'];
    names text[] := ARRAY['JANEIRO', 'FEVEREIRO', 'MARÇO', 'ABRIL', 'MAIO', 'JUNHO', 'JULHO',
                          'AGOSTO', 'SETEMBRO', 'OUTUBRO', 'NOVEMBRO', 'DEZEMBRO'];
    names_en text[] := ARRAY['JANUARY', 'FEBRUARY', 'MARCH', 'APRIL', 'MAY', 'JUNE', 'JULY',
                             'AUGUST', 'SEPTEMBER', 'OCTOBER', 'NOVEMBER', 'DECEMBER'];
BEGIN
    IF t IS NULL OR t = '' OR p_mask IS NULL OR p_mask = '' THEN
        RETURN NULL;
    END IF;
    WHILE m <= mn LOOP
        c := substr(p_mask, m, 1);
        IF c = '"' THEN
            closing := strpos(substr(p_mask, m + 1), '"');
            IF closing = 0 THEN
                RAISE EXCEPTION 'ORA-01821: formato de data não reconhecido';
            END IF;
            word := substr(p_mask, m + 1, closing - 1);
            IF lower(substr(t, i, char_length(word))) <> lower(word) THEN
                RAISE EXCEPTION 'ORA-01861: o literal não corresponde à string de formato';
            END IF;
            i := i + char_length(word);
            m := m + closing + 1;
            CONTINUE;
        END IF;
        IF c !~ '^[[:alnum:]]$' THEN
            WHILE i <= n AND substr(t, i, 1) !~ '^[[:alnum:]]$' LOOP
                i := i + 1;
            END LOOP;
            m := m + 1;
            CONTINUE;
        END IF;
        el := NULL;
        FOREACH word IN ARRAY elements LOOP
            IF upper(substr(p_mask, m, char_length(word))) = word THEN
                el := word;
                EXIT;
            END IF;
        END LOOP;
        IF el IS NULL THEN
            RAISE EXCEPTION 'ORA-01821: formato de data não reconhecido';
        END IF;
        m := m + char_length(el);
        IF el IN ('FM', 'FX') THEN
            CONTINUE;
        ELSIF el IN ('MONTH', 'MON') THEN
            word := upper(substring(substr(t, i) FROM '^[[:alpha:]]*'));
            i := i + char_length(word);
            mo := coalesce(array_position(names, word), array_position(abbr, word),
                           array_position(abbr_en, word), array_position(names_en, word));
            IF mo IS NULL THEN
                RAISE EXCEPTION 'ORA-01843: mês inválido';
            END IF;
        ELSIF el IN ('AM', 'PM', 'A.M.', 'P.M.') THEN
            c := upper(substr(t, i, 1));
            IF c NOT IN ('A', 'P') THEN
                RAISE EXCEPTION 'ORA-01855: AM/A.M. ou PM/P.M. obrigatório';
            END IF;
            pm := c = 'P';
            i := i + 1;
            IF substr(t, i, 1) = '.' THEN
                i := i + 1;
            END IF;
            IF upper(substr(t, i, 1)) <> 'M' THEN
                RAISE EXCEPTION 'ORA-01855: AM/A.M. ou PM/P.M. obrigatório';
            END IF;
            i := i + 1;
            IF substr(t, i, 1) = '.' THEN
                i := i + 1;
            END IF;
        ELSE
            WHILE i <= n AND substr(t, i, 1) = ' ' LOOP
                i := i + 1;
            END LOOP;
            digits := substring(substr(t, i)
                                FROM '^[0-9]{1,' || CASE WHEN el IN ('YYYY', 'RRRR') THEN 4
                                                         ELSE 2 END || '}');
            IF digits IS NULL THEN
                IF i > n THEN
                    RAISE EXCEPTION 'ORA-01840: valor de entrada não é longo o suficiente para o formato de data';
                END IF;
                RAISE EXCEPTION 'ORA-01858: foi encontrado um caractere não numérico onde se esperava um numérico';
            END IF;
            i := i + char_length(digits);
            CASE el
                WHEN 'DD' THEN
                    d := digits::integer;
                WHEN 'MM' THEN
                    mo := digits::integer;
                    IF mo < 1 OR mo > 12 THEN
                        RAISE EXCEPTION 'ORA-01843: mês inválido';
                    END IF;
                WHEN 'YYYY', 'RRRR' THEN
                    y := digits::integer;
                WHEN 'YY' THEN
                    y := extract(year FROM current_date)::integer / 100 * 100 + digits::integer;
                WHEN 'RR' THEN
                    y := CASE WHEN digits::integer < 50 THEN 2000 ELSE 1900 END + digits::integer;
                WHEN 'HH24' THEN
                    hh := digits::integer;
                WHEN 'HH12', 'HH' THEN
                    hh := digits::integer;
                    h12 := true;
                WHEN 'MI' THEN
                    mi := digits::integer;
                ELSE
                    ss := digits::integer;
            END CASE;
        END IF;
    END LOOP;
    WHILE i <= n AND substr(t, i, 1) ~ '^\s$' LOOP
        i := i + 1;
    END LOOP;
    IF i <= n THEN
        RAISE EXCEPTION 'ORA-01830: a imagem do formato de data termina antes de converter toda a string de entrada';
    END IF;
    IF y < 1 OR y > 9999 THEN
        RAISE EXCEPTION 'ORA-01841: o ano (completo) deve estar entre -4713 e +9999, e não ser 0';
    END IF;
    IF h12 THEN
        IF hh < 1 OR hh > 12 THEN
            RAISE EXCEPTION 'ORA-01849: a hora deve estar entre 1 e 12';
        END IF;
        hh := hh % 12 + CASE WHEN pm THEN 12 ELSE 0 END;
    END IF;
    IF hh > 23 THEN
        RAISE EXCEPTION 'ORA-01850: a hora deve estar entre 0 e 23';
    END IF;
    IF mi > 59 THEN
        RAISE EXCEPTION 'ORA-01851: os minutos devem estar entre 0 e 59';
    END IF;
    IF ss > 59 THEN
        RAISE EXCEPTION 'ORA-01852: os segundos devem estar entre 0 e 59';
    END IF;
    IF d < 1 OR d > extract(day FROM make_date(y, mo, 1) + interval '1 month - 1 day') THEN
        RAISE EXCEPTION 'ORA-01847: o dia do mês deve estar entre 1 e o último dia do mês';
    END IF;
    RETURN make_timestamp(y, mo, d, hh, mi, ss);
END
$$;

-- TO_DATE without a mask: ISO text, or the session's short format DD/MM/YYYY with an
-- optional time.
CREATE OR REPLACE FUNCTION quira.ora_to_date(p_text text)
RETURNS timestamp(0) without time zone
LANGUAGE plpgsql STABLE PARALLEL SAFE
AS $$
DECLARE
    t text := btrim(p_text, E' \t\r\n');
BEGIN
    IF t ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}' THEN
        t := replace(left(t, 19), 'T', ' ');
        RETURN quira.ora_to_date(t, CASE char_length(t) WHEN 10 THEN 'YYYY-MM-DD'
                                                        WHEN 16 THEN 'YYYY-MM-DD HH24:MI'
                                                        ELSE 'YYYY-MM-DD HH24:MI:SS' END);
    END IF;
    RETURN quira.ora_to_date(t, CASE WHEN char_length(t) > 10 THEN 'DD/MM/YYYY HH24:MI:SS'
                                     ELSE 'DD/MM/YYYY' END);
END
$$;

-- seq.NEXTVAL of a sequence that is not there fails as on Oracle. Called only when the name
-- finds nothing; STABLE, so that it is not run while the statement is planned.
CREATE OR REPLACE FUNCTION quira.ora_missing_sequence(p_name text) RETURNS regclass
LANGUAGE plpgsql STABLE
AS $$ BEGIN RAISE EXCEPTION 'ORA-02289: a sequência % não existe', p_name; END $$;

-- A failure in Oracle's words where an expression needs a value of some type. VOLATILE, so
-- that the planner never runs it ahead for a branch that is not taken.
CREATE OR REPLACE FUNCTION quira.ora_fail(p_message text, p_type anyelement) RETURNS anyelement
LANGUAGE plpgsql VOLATILE
AS $$ BEGIN RAISE EXCEPTION '%', p_message; END $$;

-- A value as text where Oracle wants one (|| and CONCAT): numbers without trailing zeros and
-- without a zero before the point (.5), dates as ISO text.
CREATE OR REPLACE FUNCTION quira.ora_text(p_value text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT p_value $$;

CREATE OR REPLACE FUNCTION quira.ora_text(p_value numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT regexp_replace(trim_scale(p_value)::text, '^(-?)0\.', '\1.') $$;

CREATE OR REPLACE FUNCTION quira.ora_text(p_value integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT p_value::text $$;

CREATE OR REPLACE FUNCTION quira.ora_text(p_value bigint) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT p_value::text $$;

CREATE OR REPLACE FUNCTION quira.ora_text(p_value timestamp) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT to_char(p_value, 'YYYY-MM-DD HH24:MI:SS') $$;

-- Text functions: none gives an empty text back (Oracle has none).
CREATE OR REPLACE FUNCTION quira.ora_length(p_text text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT NULLIF(char_length(p_text), 0) $$;

CREATE OR REPLACE FUNCTION quira.ora_length(p_value numeric) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT char_length(quira.ora_text(p_value)) $$;

-- INSTR: the position of the n-th occurrence from a position; a negative position counts
-- from the end and searches backwards; 0 when there is none.
CREATE OR REPLACE FUNCTION quira.ora_instr(p_text text, p_sought text, p_position numeric,
                                            p_occurrence numeric) RETURNS integer
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
    n integer := char_length(p_text);
    m integer := char_length(p_sought);
    pos numeric := trunc(p_position);
    occ numeric := trunc(p_occurrence);
    found integer := 0;
    i integer;
BEGIN
    IF p_text IS NULL OR p_sought IS NULL OR pos IS NULL OR occ IS NULL OR n = 0 OR m = 0 THEN
        RETURN NULL;
    END IF;
    IF occ < 1 THEN
        RAISE EXCEPTION 'ORA-01428: o argumento ''%'' está fora da faixa', occ;
    END IF;
    IF pos = 0 OR abs(pos) > n THEN
        RETURN 0;
    END IF;
    IF pos > 0 THEN
        i := pos;
        WHILE i <= n - m + 1 LOOP
            IF substr(p_text, i, m) = p_sought THEN
                found := found + 1;
                IF found = occ THEN
                    RETURN i;
                END IF;
            END IF;
            i := i + 1;
        END LOOP;
    ELSE
        i := least(n + pos + 1, n - m + 1);
        WHILE i >= 1 LOOP
            IF substr(p_text, i, m) = p_sought THEN
                found := found + 1;
                IF found = occ THEN
                    RETURN i;
                END IF;
            END IF;
            i := i - 1;
        END LOOP;
    END IF;
    RETURN 0;
END
$$;

CREATE OR REPLACE FUNCTION quira.ora_instr(p_text text, p_sought text, p_position numeric)
RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT quira.ora_instr(p_text, p_sought, p_position, 1) $$;

CREATE OR REPLACE FUNCTION quira.ora_instr(p_text text, p_sought text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT quira.ora_instr(p_text, p_sought, 1, 1) $$;

CREATE OR REPLACE FUNCTION quira.ora_initcap(p_text text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT NULLIF(initcap(p_text COLLATE "und-x-icu"), '') $$;

-- LPAD and RPAD: a width below 1 (or beyond Oracle's longest text) gives NULL.
CREATE OR REPLACE FUNCTION quira.ora_lpad(p_text text, p_width numeric, p_fill text DEFAULT ' ')
RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN trunc(p_width) BETWEEN 1 AND 32767
                  THEN NULLIF(lpad(p_text, trunc(p_width)::integer, p_fill), '') END $$;

CREATE OR REPLACE FUNCTION quira.ora_rpad(p_text text, p_width numeric, p_fill text DEFAULT ' ')
RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN trunc(p_width) BETWEEN 1 AND 32767
                  THEN NULLIF(rpad(p_text, trunc(p_width)::integer, p_fill), '') END $$;

CREATE OR REPLACE FUNCTION quira.ora_lpad(p_value numeric, p_width numeric,
                                           p_fill text DEFAULT ' ')
RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT quira.ora_lpad(quira.ora_text(p_value), p_width, p_fill) $$;

CREATE OR REPLACE FUNCTION quira.ora_rpad(p_value numeric, p_width numeric,
                                           p_fill text DEFAULT ' ')
RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT quira.ora_rpad(quira.ora_text(p_value), p_width, p_fill) $$;

CREATE OR REPLACE FUNCTION quira.ora_ltrim(p_text text, p_set text DEFAULT ' ') RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT NULLIF(ltrim(p_text, p_set), '') $$;

CREATE OR REPLACE FUNCTION quira.ora_rtrim(p_text text, p_set text DEFAULT ' ') RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT NULLIF(rtrim(p_text, p_set), '') $$;

CREATE OR REPLACE FUNCTION quira.ora_trim(p_text text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT NULLIF(btrim(p_text, ' '), '') $$;

-- REPLACE: a NULL sought text changes nothing, a NULL replacement removes.
CREATE OR REPLACE FUNCTION quira.ora_replace(p_text text, p_sought text, p_by text DEFAULT NULL)
RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT NULLIF(CASE WHEN p_sought IS NULL THEN p_text
                         ELSE replace(p_text, p_sought, coalesce(p_by, '')) END, '') $$;

CREATE OR REPLACE FUNCTION quira.ora_translate(p_text text, p_from text, p_to text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT NULLIF(translate(p_text, p_from, p_to), '') $$;

-- ASCII and CHR speak of a character's bytes in the database's character set (UTF-8).
CREATE OR REPLACE FUNCTION quira.ora_ascii(p_text text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT (SELECT trim_scale(sum(get_byte(b, i)::numeric * 256::numeric ^ (length(b) - 1 - i)))
                FROM generate_series(0, length(b) - 1) i)
        FROM (SELECT convert_to(left(p_text, 1), 'UTF8') AS b) bytes $$;

CREATE OR REPLACE FUNCTION quira.ora_chr(p_code numeric) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
    hex text;
BEGIN
    IF p_code IS NULL THEN
        RETURN NULL;
    END IF;
    IF trunc(p_code) < 0 OR trunc(p_code) > 4294967295 THEN
        RAISE EXCEPTION 'ORA-01428: o argumento ''%'' está fora da faixa', trunc(p_code);
    END IF;
    hex := to_hex(trunc(p_code)::bigint);
    IF char_length(hex) % 2 = 1 THEN
        hex := '0' || hex;
    END IF;
    RETURN NULLIF(convert_from(decode(hex, 'hex'), 'UTF8'), '');
EXCEPTION WHEN character_not_in_repertoire OR untranslatable_character THEN
    RETURN NULL;
END
$$;

-- ROUND and TRUNC of a number (half away from zero; digits may be negative), of a text that
-- reads as one (a bound value), or of a date to a unit: DD (the default), MM, YYYY.
CREATE OR REPLACE FUNCTION quira.ora_round(p_value numeric, p_digits numeric DEFAULT 0)
RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT trim_scale(round(p_value, trunc(p_digits)::integer)) $$;

CREATE OR REPLACE FUNCTION quira.ora_trunc(p_value numeric, p_digits numeric DEFAULT 0)
RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT trim_scale(trunc(p_value, trunc(p_digits)::integer)) $$;

CREATE OR REPLACE FUNCTION quira.ora_date_to(p_date timestamp, p_unit text, p_round boolean)
RETURNS timestamp(0) without time zone
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
    u text := upper(btrim(p_unit));
    d timestamp;
BEGIN
    IF p_date IS NULL OR p_unit IS NULL THEN
        RETURN NULL;
    END IF;
    IF u IN ('DD', 'DDD', 'J') THEN
        d := date_trunc('day', p_date);
        IF p_round AND p_date - d >= interval '12 hours' THEN
            d := d + interval '1 day';
        END IF;
    ELSIF u IN ('MM', 'MON', 'MONTH', 'RM') THEN
        d := date_trunc('month', p_date);
        IF p_round AND extract(day FROM p_date) >= 16 THEN
            d := d + interval '1 month';
        END IF;
    ELSIF u IN ('YYYY', 'YEAR', 'SYYYY', 'SYEAR', 'YYY', 'YY', 'Y') THEN
        d := date_trunc('year', p_date);
        IF p_round AND extract(month FROM p_date) >= 7 THEN
            d := d + interval '1 year';
        END IF;
    ELSE
        RAISE EXCEPTION 'ORA-01821: formato de data não reconhecido';
    END IF;
    RETURN d;
END
$$;

CREATE OR REPLACE FUNCTION quira.ora_round(p_date timestamp, p_unit text DEFAULT 'DD')
RETURNS timestamp(0) without time zone LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT quira.ora_date_to(p_date, p_unit, true) $$;

CREATE OR REPLACE FUNCTION quira.ora_trunc(p_date timestamp, p_unit text DEFAULT 'DD')
RETURNS timestamp(0) without time zone LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT quira.ora_date_to(p_date, p_unit, false) $$;

-- MOD keeps the dividend's sign; MOD(n, 0) is n.
CREATE OR REPLACE FUNCTION quira.ora_mod(p_value numeric, p_divisor numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN p_divisor = 0 THEN p_value ELSE mod(p_value, p_divisor) END $$;

CREATE OR REPLACE FUNCTION quira.ora_power(p_base numeric, p_exponent numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN p_base < 0 AND p_exponent <> trunc(p_exponent)
                  THEN quira.ora_fail('ORA-01428: o argumento ''' || p_base || ''' está fora da faixa',
                                      NULL::numeric)
                  ELSE trim_scale(power(p_base, p_exponent)) END $$;

CREATE OR REPLACE FUNCTION quira.ora_sqrt(p_value numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN p_value < 0
                  THEN quira.ora_fail('ORA-01428: o argumento ''' || p_value || ''' está fora da faixa',
                                      NULL::numeric)
                  ELSE trim_scale(sqrt(p_value)) END $$;

-- An exact division; by zero it fails as on Oracle.
CREATE OR REPLACE FUNCTION quira.ora_div(p_value numeric, p_divisor numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN p_divisor = 0
                  THEN quira.ora_fail('ORA-01476: o divisor é igual a zero', NULL::numeric)
                  ELSE trim_scale(p_value / p_divisor) END $$;

-- GREATEST and LEAST: NULL when any argument is; texts compare byte by byte.
CREATE OR REPLACE FUNCTION quira.ora_greatest(VARIADIC p_values numeric[]) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN array_position(p_values, NULL) IS NULL
                  THEN (SELECT max(v) FROM unnest(p_values) v) END $$;

CREATE OR REPLACE FUNCTION quira.ora_least(VARIADIC p_values numeric[]) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN array_position(p_values, NULL) IS NULL
                  THEN (SELECT min(v) FROM unnest(p_values) v) END $$;

CREATE OR REPLACE FUNCTION quira.ora_greatest(VARIADIC p_values text[]) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN array_position(p_values, NULL) IS NULL
                  THEN (SELECT max(v COLLATE "C") FROM unnest(p_values) v) END $$;

CREATE OR REPLACE FUNCTION quira.ora_least(VARIADIC p_values text[]) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN array_position(p_values, NULL) IS NULL
                  THEN (SELECT min(v COLLATE "C") FROM unnest(p_values) v) END $$;

CREATE OR REPLACE FUNCTION quira.ora_greatest(VARIADIC p_values timestamp[]) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN array_position(p_values, NULL) IS NULL
                  THEN (SELECT max(v) FROM unnest(p_values) v) END $$;

CREATE OR REPLACE FUNCTION quira.ora_least(VARIADIC p_values timestamp[]) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN array_position(p_values, NULL) IS NULL
                  THEN (SELECT min(v) FROM unnest(p_values) v) END $$;

-- TO_NUMBER: a text that is no number fails as on Oracle; a mask's group separators and
-- currency are skipped, its trailing sign read.
CREATE OR REPLACE FUNCTION quira.ora_to_number(p_text text, p_mask text DEFAULT NULL)
RETURNS numeric LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
    t text := btrim(p_text);
BEGIN
    IF t IS NULL OR t = '' THEN
        RETURN NULL;
    END IF;
    IF p_mask IS NOT NULL THEN
        t := replace(t, ',', '');
        IF strpos(p_mask, '$') > 0 THEN
            t := replace(t, '$', '');
        END IF;
        IF upper(p_mask) ~ '(MI|S)$' AND t ~ '[-+]$' THEN
            t := right(t, 1) || btrim(left(t, -1));
        END IF;
    END IF;
    IF t !~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$' THEN
        RAISE EXCEPTION 'ORA-01722: número inválido';
    END IF;
    RETURN trim_scale(t::numeric);
END
$$;

CREATE OR REPLACE FUNCTION quira.ora_to_number(p_value numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT p_value $$;

CREATE OR REPLACE FUNCTION quira.ora_round(p_value text, p_digits numeric DEFAULT 0)
RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT quira.ora_round(quira.ora_to_number(p_value), p_digits) $$;

CREATE OR REPLACE FUNCTION quira.ora_trunc(p_value text, p_digits numeric DEFAULT 0)
RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT quira.ora_trunc(quira.ora_to_number(p_value), p_digits) $$;

-- Dates.
CREATE OR REPLACE FUNCTION quira.ora_add_months(p_date timestamp, p_months numeric)
RETURNS timestamp(0) without time zone LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN p_date::date + 1 = date_trunc('month', p_date::date + 1)::date
                  -- the last day of a month lands on the last day of the other
                  THEN date_trunc('month', p_date)
                       + make_interval(months => trunc(p_months)::integer + 1)
                       - interval '1 day' + (p_date - date_trunc('day', p_date))
                  ELSE p_date + make_interval(months => trunc(p_months)::integer) END $$;

CREATE OR REPLACE FUNCTION quira.ora_last_day(p_date timestamp)
RETURNS timestamp(0) without time zone LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT date_trunc('month', p_date) + interval '1 month' - interval '1 day'
             + (p_date - date_trunc('day', p_date)) $$;

-- Whole months when both days are the same or both the last of their months; otherwise the
-- rest in months of 31 days, the time of day included.
CREATE OR REPLACE FUNCTION quira.ora_months_between(p_a timestamp, p_b timestamp)
RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT trim_scale(
        (extract(year FROM p_a) - extract(year FROM p_b)) * 12
        + extract(month FROM p_a) - extract(month FROM p_b)
        + CASE WHEN extract(day FROM p_a) = extract(day FROM p_b)
                    OR (quira.ora_last_day(p_a)::date = p_a::date
                        AND quira.ora_last_day(p_b)::date = p_b::date) THEN 0
               ELSE ((extract(day FROM p_a) - extract(day FROM p_b)) * 86400
                     + extract(epoch FROM p_a::time) - extract(epoch FROM p_b::time))
                    / (31 * 86400) END) $$;

CREATE OR REPLACE FUNCTION quira.ora_extract(p_field text, p_date timestamp) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT trim_scale(CASE p_field WHEN 'YEAR' THEN extract(year FROM p_date)
                                     WHEN 'MONTH' THEN extract(month FROM p_date)
                                     WHEN 'DAY' THEN extract(day FROM p_date)
                                     WHEN 'HOUR' THEN extract(hour FROM p_date)
                                     WHEN 'MINUTE' THEN extract(minute FROM p_date)
                                     ELSE extract(second FROM p_date) END) $$;

-- + and - as Oracle has them: a number of days added to a date, the days between two dates,
-- a text that reads as a number (a bound value) taken as one. Called as OPERATOR(quira.+),
-- so that the server's own operators stay as they are.
CREATE OR REPLACE FUNCTION quira.ora_plus(numeric, numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 + $2 $$;
CREATE OR REPLACE FUNCTION quira.ora_plus(timestamp, numeric)
RETURNS timestamp(0) without time zone
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 + $2 * interval '1 day' $$;
CREATE OR REPLACE FUNCTION quira.ora_plus(numeric, timestamp)
RETURNS timestamp(0) without time zone
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $2 + $1 * interval '1 day' $$;
CREATE OR REPLACE FUNCTION quira.ora_plus(timestamp, interval)
RETURNS timestamp(0) without time zone
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 + $2 $$;
CREATE OR REPLACE FUNCTION quira.ora_plus(timestamp, text)
RETURNS timestamp(0) without time zone
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT $1 + quira.ora_to_number($2) * interval '1 day' $$;
CREATE OR REPLACE FUNCTION quira.ora_plus(text, numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT quira.ora_to_number($1) + $2 $$;
CREATE OR REPLACE FUNCTION quira.ora_plus(numeric, text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 + quira.ora_to_number($2) $$;
CREATE OR REPLACE FUNCTION quira.ora_plus(text, text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT quira.ora_to_number($1) + quira.ora_to_number($2) $$;

CREATE OR REPLACE FUNCTION quira.ora_minus(numeric, numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 - $2 $$;
CREATE OR REPLACE FUNCTION quira.ora_minus(timestamp, numeric)
RETURNS timestamp(0) without time zone
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 - $2 * interval '1 day' $$;
CREATE OR REPLACE FUNCTION quira.ora_minus(timestamp, timestamp) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT trim_scale(round(extract(epoch FROM $1 - $2) / 86400, 12)) $$;
CREATE OR REPLACE FUNCTION quira.ora_minus(timestamp, interval)
RETURNS timestamp(0) without time zone
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 - $2 $$;
CREATE OR REPLACE FUNCTION quira.ora_minus(timestamp, text)
RETURNS timestamp(0) without time zone
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT $1 - quira.ora_to_number($2) * interval '1 day' $$;
CREATE OR REPLACE FUNCTION quira.ora_minus(text, numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT quira.ora_to_number($1) - $2 $$;
CREATE OR REPLACE FUNCTION quira.ora_minus(numeric, text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT $1 - quira.ora_to_number($2) $$;
CREATE OR REPLACE FUNCTION quira.ora_minus(text, text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT quira.ora_to_number($1) - quira.ora_to_number($2) $$;

DO $$
DECLARE
    op record;
BEGIN
    FOR op IN
        SELECT o.name, 'quira.' || p.proname AS fn, p.proargtypes[0]::regtype AS l,
               p.proargtypes[1]::regtype AS r
          FROM (VALUES ('+', 'ora_plus'), ('-', 'ora_minus')) AS o(name, proname)
          JOIN pg_catalog.pg_proc p ON p.proname = o.proname
          JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace AND n.nspname = 'quira'
    LOOP
        IF NOT EXISTS (SELECT FROM pg_catalog.pg_operator x
                         JOIN pg_catalog.pg_namespace n ON n.oid = x.oprnamespace
                        WHERE n.nspname = 'quira' AND x.oprname = op.name
                          AND x.oprleft = op.l AND x.oprright = op.r) THEN
            EXECUTE format('CREATE OPERATOR quira.%s (LEFTARG = %s, RIGHTARG = %s, FUNCTION = %s)',
                           op.name, op.l, op.r, op.fn);
        END IF;
    END LOOP;
END
$$;

-- TO_CHAR of a date with the masks TO_DATE reads plus DY and DAY, names in a language: 1
-- Brazilian Portuguese (the session's), 2 English, 3 Spanish. FM turns padding blanks and
-- leading zeros off (and on again).
CREATE OR REPLACE FUNCTION quira.ora_format_date(p_date timestamp, p_mask text, p_language integer)
RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
    n integer := char_length(p_mask);
    m integer := 1;
    fill boolean := false;
    out text := '';
    c text;
    el text;
    word text;
    letters text;
    closing integer;
    list text[];
    v integer;
    elements text[] := ARRAY['FM', 'FX', 'DAY', 'DY', 'HH24', 'HH12', 'HH', 'YYYY', 'RRRR', 'YY',
                             'RR', 'MONTH', 'MON', 'MM', 'MI', 'DD', 'SS', 'AM', 'PM', 'A.M.',
                             'P.M.'];
    mon text[][] := ARRAY[
        ARRAY['JAN', 'FEV', 'MAR', 'ABR', 'MAI', 'JUN', 'JUL', 'AGO', 'SET', 'OUT', 'NOV', 'DEZ'],
        ARRAY['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'],
        ARRAY['ENE', 'FEB', 'MAR', 'ABR', 'MAY', 'JUN', 'JUL', 'AGO', 'SEP', 'OCT', 'NOV', 'DIC']];
    month text[][] := ARRAY[
        ARRAY['JANEIRO', 'FEVEREIRO', 'MARÇO', 'ABRIL', 'MAIO', 'JUNHO', 'JULHO', 'AGOSTO',
              'SETEMBRO', 'OUTUBRO', 'NOVEMBRO', 'DEZEMBRO'],
        ARRAY['JANUARY', 'FEBRUARY', 'MARCH', 'APRIL', 'MAY', 'JUNE', 'JULY', 'AUGUST',
              'SEPTEMBER', 'OCTOBER', 'NOVEMBER', 'DECEMBER'],
        ARRAY['ENERO', 'FEBRERO', 'MARZO', 'ABRIL', 'MAYO', 'JUNIO', 'JULIO', 'AGOSTO',
              'SEPTIEMBRE', 'OCTUBRE', 'NOVIEMBRE', 'DICIEMBRE']];
    dy text[][] := ARRAY[
        ARRAY['DOM', 'SEG', 'TER', 'QUA', 'QUI', 'SEX', 'SÁB'],
        ARRAY['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'],
        ARRAY['DOM', 'LUN', 'MAR', 'MIÉ', 'JUE', 'VIE', 'SÁB']];
    day text[][] := ARRAY[
        ARRAY['DOMINGO', 'SEGUNDA-FEIRA', 'TERÇA-FEIRA', 'QUARTA-FEIRA', 'QUINTA-FEIRA',
              'SEXTA-FEIRA', 'SÁBADO'],
        ARRAY['SUNDAY', 'MONDAY', 'TUESDAY', 'WEDNESDAY', 'THURSDAY', 'FRIDAY', 'SATURDAY'],
        ARRAY['DOMINGO', 'LUNES', 'MARTES', 'MIÉRCOLES', 'JUEVES', 'VIERNES', 'SÁBADO']];
BEGIN
    IF p_date IS NULL OR p_mask IS NULL OR p_mask = '' THEN
        RETURN NULL;
    END IF;
    WHILE m <= n LOOP
        c := substr(p_mask, m, 1);
        IF c = '"' THEN
            closing := strpos(substr(p_mask, m + 1), '"');
            IF closing = 0 THEN
                RAISE EXCEPTION 'ORA-01821: formato de data não reconhecido';
            END IF;
            out := out || substr(p_mask, m + 1, closing - 1);
            m := m + closing + 1;
            CONTINUE;
        END IF;
        IF c !~ '^[[:alnum:]]$' THEN
            out := out || c;
            m := m + 1;
            CONTINUE;
        END IF;
        el := NULL;
        FOREACH word IN ARRAY elements LOOP
            IF upper(substr(p_mask, m, char_length(word))) = word THEN
                el := word;
                EXIT;
            END IF;
        END LOOP;
        IF el IS NULL THEN
            RAISE EXCEPTION 'ORA-01821: formato de data não reconhecido';
        END IF;
        letters := substr(p_mask, m, char_length(el));
        m := m + char_length(el);
        IF el = 'FM' THEN
            fill := NOT fill;
            CONTINUE;
        ELSIF el = 'FX' THEN
            CONTINUE;
        ELSIF el IN ('MON', 'MONTH', 'DY', 'DAY') THEN
            IF el IN ('MON', 'MONTH') THEN
                v := extract(month FROM p_date)::integer;
            ELSE
                v := extract(dow FROM p_date)::integer + 1;
            END IF;
            list := CASE el WHEN 'MON' THEN mon[p_language:p_language][1:12]
                            WHEN 'MONTH' THEN month[p_language:p_language][1:12]
                            WHEN 'DY' THEN dy[p_language:p_language][1:7]
                            ELSE day[p_language:p_language][1:7] END;
            word := list[1][v];
            -- The case the mask's letters ask for: mon, Mon (every word), MON.
            IF substr(letters, 1, 1) <> upper(substr(letters, 1, 1)) THEN
                word := lower(word COLLATE "und-x-icu");
            ELSIF substr(letters, 2, 1) <> upper(substr(letters, 2, 1)) THEN
                word := initcap(word COLLATE "und-x-icu");
            END IF;
            IF el IN ('MONTH', 'DAY') AND NOT fill THEN
                word := rpad(word, (SELECT max(char_length(x)) FROM unnest(list) x));
            END IF;
            out := out || word;
        ELSIF el IN ('AM', 'PM', 'A.M.', 'P.M.') THEN
            out := out || CASE WHEN extract(hour FROM p_date) < 12 THEN 'AM' ELSE 'PM' END;
        ELSIF el IN ('YYYY', 'RRRR') THEN
            v := extract(year FROM p_date)::integer;
            out := out || CASE WHEN fill THEN v::text ELSE lpad(v::text, 4, '0') END;
        ELSE
            v := CASE el WHEN 'DD' THEN extract(day FROM p_date)
                         WHEN 'MM' THEN extract(month FROM p_date)
                         WHEN 'YY' THEN extract(year FROM p_date)::integer % 100
                         WHEN 'RR' THEN extract(year FROM p_date)::integer % 100
                         WHEN 'HH24' THEN extract(hour FROM p_date)
                         WHEN 'MI' THEN extract(minute FROM p_date)
                         WHEN 'SS' THEN trunc(extract(second FROM p_date))
                         ELSE (extract(hour FROM p_date)::integer + 11) % 12 + 1 END;
            out := out || CASE WHEN fill THEN v::text ELSE lpad(v::text, 2, '0') END;
        END IF;
    END LOOP;
    RETURN NULLIF(out, '');
END
$$;

-- The language an NLS parameter text names ('NLS_DATE_LANGUAGE = American').
CREATE OR REPLACE FUNCTION quira.ora_date_language(p_nls text) RETURNS integer
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
    key text := upper(btrim(split_part(p_nls, '=', 1)));
    value text := upper(btrim(translate(substr(p_nls, strpos(p_nls, '=') + 1), '''"', '')));
BEGIN
    IF strpos(p_nls, '=') > 0 AND key = 'NLS_DATE_LANGUAGE' THEN
        IF value IN ('AMERICAN', 'ENGLISH') THEN
            RETURN 2;
        ELSIF value IN ('BRAZILIAN PORTUGUESE', 'PORTUGUESE') THEN
            RETURN 1;
        ELSIF value IN ('SPANISH', 'LATIN AMERICAN SPANISH', 'MEXICAN SPANISH') THEN
            RETURN 3;
        END IF;
    END IF;
    RAISE EXCEPTION 'ORA-12702: string de parâmetro NLS inválida usada na função SQL';
END
$$;

-- TO_CHAR of a number without a mask: Oracle's shortest text.
CREATE OR REPLACE FUNCTION quira.ora_to_char(p_value numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT quira.ora_text(p_value) $$;

CREATE OR REPLACE FUNCTION quira.ora_to_char(p_date timestamp) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT quira.ora_text(p_date) $$;

-- A text is itself (NULL among them: a NULL of no type is taken as a text).
CREATE OR REPLACE FUNCTION quira.ora_to_char(p_text text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT NULLIF(p_text, '') $$;

-- TO_CHAR of a number with a mask (9 0 , G . D $ S MI FM), the server's own model with the
-- session's separators ('.' decimal, ',' groups) in place of G and D.
CREATE OR REPLACE FUNCTION quira.ora_to_char(p_value numeric, p_mask text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
BEGIN
    IF upper(p_mask) !~ '^(FM)?S?\$?[09,G]*([.D][09]*)?(S|MI)?$' THEN
        RAISE EXCEPTION 'ORA-01481: modelo de formato de número inválido';
    END IF;
    -- Too many digits: Oracle fills the mask's width and one more with '#'.
    RETURN CASE WHEN strpos(to_char(p_value, translate(upper(p_mask), 'GD', ',.')), '#') > 0
                THEN repeat('#', char_length(replace(upper(p_mask), 'FM', '')) + 1)
                ELSE NULLIF(to_char(p_value, translate(upper(p_mask), 'GD', ',.')), '') END;
END
$$;

CREATE OR REPLACE FUNCTION quira.ora_to_char(p_date timestamp, p_mask text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT quira.ora_format_date(p_date, p_mask, 1) $$;

CREATE OR REPLACE FUNCTION quira.ora_to_char(p_date timestamp, p_mask text, p_nls text)
RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT quira.ora_format_date(p_date, p_mask, quira.ora_date_language(p_nls)) $$;

-- A text with a mask: a date when it reads as one (ISO), else a number.
CREATE OR REPLACE FUNCTION quira.ora_to_char(p_text text, p_mask text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN p_text ~ '^\s*\d{4}-\d{2}-\d{2}'
                  THEN quira.ora_to_char(quira.ora_to_date(p_text), p_mask)
                  ELSE quira.ora_to_char(quira.ora_to_number(p_text), p_mask) END $$;
