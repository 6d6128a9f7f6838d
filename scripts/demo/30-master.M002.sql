-- Demo tenant 2: badge management values and cost centres of the persons.
INSERT INTO QVS310BSV (BSVPNR, BSVMAP, BSVGVO, BSVGBI) VALUES ('2001', 0, date('now', '-1 year'), NULL);
INSERT INTO PERSONALSTAMM (PSTPNRNUM, PSTZUOKST, PSTBSVKAL) VALUES ('2001', '7100', '1');
