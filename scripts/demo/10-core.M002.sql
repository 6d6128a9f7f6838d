-- Demo tenant 2: persons.
INSERT INTO QVS300PNR (PNRNUM, PNRNAM, PNRSPR, PNRMTA, PNRSAL) VALUES ('2001', 'Mehmet Yilmaz', 'D', '02', 'Herr');
