<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Counts</name>
    <message>
        <source>en_US</source>
        <extracomment>The locale whose digit grouping the counts in these texts follow.</extracomment>
        <translation>de_DE</translation>
    </message>
</context>
<context>
    <name>EditMemory</name>
    <message>
        <source>Not enough memory to change the text</source>
        <translation>Nicht genug Speicher, um den Text zu ändern</translation>
    </message>
    <message>
        <source>Not enough memory to copy the text</source>
        <translation>Nicht genug Speicher, um den Text zu kopieren</translation>
    </message>
</context>
<context>
    <name>EditorMessages</name>
    <message>
        <source>Text exceeds memo capacity</source>
        <translation>Der Text übersteigt die Kapazität des Editors</translation>
    </message>
    <message>
        <source>%1: %2 has no 8-bit byte</source>
        <translation>%1: %2 hat kein 8-Bit-Byte</translation>
    </message>
    <message>
        <source>Not typed</source>
        <translation>Nicht eingegeben</translation>
    </message>
    <message>
        <source>Not pasted</source>
        <translation>Nicht eingefügt</translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>FileDocument</name>
    <message>
        <source>cancelled</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>the file could not be read</source>
        <translation>die Datei konnte nicht gelesen werden</translation>
    </message>
</context>
<context>
    <name>FileError</name>
    <message>
        <source>Cannot open file %1</source>
        <translation>Datei %1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Cannot create file %1</source>
        <translation>Datei %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Not enough memory to open file %1</source>
        <translation>Nicht genug Speicher, um die Datei %1 zu öffnen</translation>
    </message>
    <message>
        <source>Not enough memory to save file %1</source>
        <translation>Nicht genug Speicher, um die Datei %1 zu speichern</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Fehler beim Schreiben</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>another load or save held the file</source>
        <translation>ein anderes Laden oder Speichern hielt die Datei</translation>
    </message>
    <message>
        <source>no permission to read the file</source>
        <translation>keine Berechtigung, die Datei zu lesen</translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>die Datei existiert nicht</translation>
    </message>
    <message>
        <source>its name holds no file&apos;s bytes</source>
        <translation>ihr Name enthält keine Bytes eines Dateinamens</translation>
    </message>
    <message>
        <source>the file changed while it was read</source>
        <translation>die Datei hat sich beim Lesen geändert</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>nicht genug Speicher</translation>
    </message>
    <message>
        <source>Cannot save file %1: it was changed on disk since it was opened</source>
        <translation>Datei %1 kann nicht gespeichert werden: sie wurde auf der Festplatte geändert, seit sie geöffnet wurde</translation>
    </message>
    <message>
        <source>Cannot save file %1: no place for a crash copy of its old content: its folder takes no new file (%2), nor does the cache folder %3 (%4)</source>
        <translation>Datei %1 kann nicht gespeichert werden: kein Platz für eine Notfallkopie ihres alten Inhalts: ihr Ordner nimmt keine neue Datei auf (%2), ebenso wenig der Cache-Ordner %3 (%4)</translation>
    </message>
    <message>
        <source>Cannot save file %1: its old content cannot be read for a crash copy</source>
        <translation>Datei %1 kann nicht gespeichert werden: ihr alter Inhalt kann für eine Notfallkopie nicht gelesen werden</translation>
    </message>
</context>
<context>
    <name>FileOpening</name>
    <message>
        <source>A save of &apos;%1&apos; was interrupted. Its old content is in the crash copy<byte value="xd"/>
&apos;%2&apos; of %3.<byte value="xd"/>
Do you wish to restore it?</source>
        <translation>Ein Speichern von &apos;%1&apos; wurde unterbrochen. Sein alter Inhalt liegt in der Notfallkopie<byte value="xd"/>
&apos;%2&apos; vom %3.<byte value="xd"/>
Wollen Sie ihn wiederherstellen?</translation>
    </message>
    <message>
        <source>Restore shows the old content as unsaved text; the file stays as it is until you save it. Keep File shows the file as it is and keeps the copy. Remove Copy shows the file as it is. After Restore and Remove Copy, the copy is removed once the file is saved.</source>
        <translation>Wiederherstellen zeigt den alten Inhalt als ungespeicherten Text; die Datei bleibt, wie sie ist, bis Sie sie speichern. Datei behalten zeigt die Datei, wie sie ist, und behält die Kopie. Kopie entfernen zeigt die Datei, wie sie ist. Nach Wiederherstellen und Kopie entfernen wird die Kopie entfernt, sobald die Datei gespeichert ist.</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Keep File</source>
        <translation>Datei &amp;behalten</translation>
    </message>
    <message>
        <source>Re&amp;move Copy</source>
        <translation>Kopie &amp;entfernen</translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Invalid regular expression: %1</source>
        <translation>Ungültiger regulärer Ausdruck: %1</translation>
    </message>
    <message>
        <source>Search wrapped</source>
        <translation>Suche am anderen Ende fortgesetzt</translation>
    </message>
    <message numerus="yes">
        <source>Replaced %1 matches</source>
        <translation>
            <numerusform>%1 Fundstelle ersetzt</numerusform>
            <numerusform>%1 Fundstellen ersetzt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Replaced %1 matches in the selection</source>
        <translation>
            <numerusform>%1 Fundstelle in der Auswahl ersetzt</numerusform>
            <numerusform>%1 Fundstellen in der Auswahl ersetzt</numerusform>
        </translation>
    </message>
    <message>
        <source>Find cancelled</source>
        <translation>Suche abgebrochen</translation>
    </message>
    <message>
        <source>The expression is too complex for this text</source>
        <translation>Der Ausdruck ist für diesen Text zu komplex</translation>
    </message>
    <message>
        <source>Replace All cancelled</source>
        <translation>Alle ersetzen abgebrochen</translation>
    </message>
    <message>
        <source>Not found in the selection</source>
        <translation>In der Auswahl nicht gefunden</translation>
    </message>
</context>
<context>
    <name>FindBarForm</name>
    <message>
        <source>Find:</source>
        <translation>Suchen:</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>&amp;Weiter</translation>
    </message>
    <message>
        <source>&amp;Previous</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>Replace:</source>
        <translation>Ersetzen durch:</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Ersetzen</translation>
    </message>
    <message>
        <source>Replace &amp;All</source>
        <translation>&amp;Alle ersetzen</translation>
    </message>
    <message>
        <source>Match &amp;case</source>
        <translation>Groß-/&amp;Kleinschreibung</translation>
    </message>
    <message>
        <source>&amp;Whole word</source>
        <translation>&amp;Ganzes Wort</translation>
    </message>
    <message>
        <source>Regular e&amp;xpression</source>
        <translation>&amp;Regulärer Ausdruck</translation>
    </message>
    <message>
        <source>Close find bar</source>
        <translation>Suchleiste schließen</translation>
    </message>
</context>
<context>
    <name>GoToDialog</name>
    <message>
        <source>Go To</source>
        <translation>Gehe zu</translation>
    </message>
    <message>
        <source>Go to record</source>
        <translation>Gehe zu Datensatz</translation>
    </message>
    <message>
        <source>Go to line</source>
        <translation>Gehe zu Zeile</translation>
    </message>
    <message>
        <source>1 to %1, or record:column</source>
        <translation>1 bis %1, oder Datensatz:Spalte</translation>
    </message>
    <message>
        <source>1 to %1, or line:column</source>
        <translation>1 bis %1, oder Zeile:Spalte</translation>
    </message>
    <message>
        <source>Type a number from 1 to %1, or record:column.</source>
        <translation>Geben Sie eine Zahl von 1 bis %1 ein, oder Datensatz:Spalte.</translation>
    </message>
    <message>
        <source>Type a number from 1 to %1, or line:column.</source>
        <translation>Geben Sie eine Zahl von 1 bis %1 ein, oder Zeile:Spalte.</translation>
    </message>
    <message>
        <source>There is no record %1: the records are 1 to %2.</source>
        <translation>Es gibt keinen Datensatz %1: die Datensätze sind 1 bis %2.</translation>
    </message>
    <message>
        <source>There is no line %1: the lines are 1 to %2.</source>
        <translation>Es gibt keine Zeile %1: die Zeilen sind 1 bis %2.</translation>
    </message>
    <message>
        <source>There is no column %1 in record %2: its columns are 1 to %3.</source>
        <translation>Es gibt keine Spalte %1 in Datensatz %2: seine Spalten sind 1 bis %3.</translation>
    </message>
    <message>
        <source>There is no column %1 in line %2: its columns are 1 to %3.</source>
        <translation>Es gibt keine Spalte %1 in Zeile %2: ihre Spalten sind 1 bis %3.</translation>
    </message>
</context>
<context>
    <name>Loading</name>
    <message>
        <source>its text would be larger than 2 GB</source>
        <translation>ihr Text wäre größer als 2 GB</translation>
    </message>
    <message>
        <source>the file is larger than 2 GB</source>
        <translation>die Datei ist größer als 2 GB</translation>
    </message>
</context>
<context>
    <name>MainMessages</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>OutsideChange</name>
    <message>
        <source>&apos;%1&apos; has been changed by another program.<byte value="xd"/>
Reload it and lose your changes?</source>
        <translation>&apos;%1&apos; wurde von einem anderen Programm geändert.<byte value="xd"/>
Neu laden und Ihre Änderungen verwerfen?</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has been changed by another program.<byte value="xd"/>
Do you wish to reload it?</source>
        <translation>&apos;%1&apos; wurde von einem anderen Programm geändert.<byte value="xd"/>
Wollen Sie sie neu laden?</translation>
    </message>
</context>
<context>
    <name>QFontDialog</name>
    <message>
        <source>Wr&amp;iting System</source>
        <translation>Schriftsyst&amp;em</translation>
    </message>
    <message>
        <source>Stri&amp;keout</source>
        <translation>Durchgestri&amp;chen</translation>
    </message>
</context>
<context>
    <name>StatusBarTexts</name>
    <message>
        <source>start of heading</source>
        <translation>Kopfanfang</translation>
    </message>
    <message>
        <source>start of text</source>
        <translation>Textanfang</translation>
    </message>
    <message>
        <source>end of text</source>
        <translation>Textende</translation>
    </message>
    <message>
        <source>end of transmission</source>
        <translation>Übertragungsende</translation>
    </message>
    <message>
        <source>enquiry</source>
        <translation>Anfrage</translation>
    </message>
    <message>
        <source>acknowledge</source>
        <translation>Bestätigung</translation>
    </message>
    <message>
        <source>bell</source>
        <translation>Klingel</translation>
    </message>
    <message>
        <source>backspace</source>
        <translation>Rückschritt</translation>
    </message>
    <message>
        <source>tab</source>
        <translation>Tabulator</translation>
    </message>
    <message>
        <source>line feed</source>
        <translation>Zeilenvorschub</translation>
    </message>
    <message>
        <source>vertical tab</source>
        <translation>vertikaler Tabulator</translation>
    </message>
    <message>
        <source>form feed</source>
        <translation>Seitenvorschub</translation>
    </message>
    <message>
        <source>carriage return</source>
        <translation>Wagenrücklauf</translation>
    </message>
    <message>
        <source>shift out</source>
        <translation>Dauerumschaltung</translation>
    </message>
    <message>
        <source>shift in</source>
        <translation>Rückschaltung</translation>
    </message>
    <message>
        <source>data link escape</source>
        <translation>Datenübertragungsumschaltung</translation>
    </message>
    <message>
        <source>device control 1</source>
        <translation>Gerätesteuerung 1</translation>
    </message>
    <message>
        <source>device control 2</source>
        <translation>Gerätesteuerung 2</translation>
    </message>
    <message>
        <source>device control 3</source>
        <translation>Gerätesteuerung 3</translation>
    </message>
    <message>
        <source>device control 4</source>
        <translation>Gerätesteuerung 4</translation>
    </message>
    <message>
        <source>negative acknowledge</source>
        <translation>negative Bestätigung</translation>
    </message>
    <message>
        <source>synchronous idle</source>
        <translation>synchroner Leerlauf</translation>
    </message>
    <message>
        <source>end of transmission block</source>
        <translation>Ende des Übertragungsblocks</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Abbruch</translation>
    </message>
    <message>
        <source>end of medium</source>
        <translation>Ende des Mediums</translation>
    </message>
    <message>
        <source>substitute</source>
        <translation>Ersatz</translation>
    </message>
    <message>
        <source>escape</source>
        <translation>Umschaltung</translation>
    </message>
    <message>
        <source>file separator</source>
        <translation>Dateitrenner</translation>
    </message>
    <message>
        <source>group separator</source>
        <translation>Gruppentrenner</translation>
    </message>
    <message>
        <source>record separator</source>
        <translation>Satztrenner</translation>
    </message>
    <message>
        <source>unit separator</source>
        <translation>Einheitentrenner</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>byte %1 = 0x%2</source>
        <translation>Byte %1 = 0x%2</translation>
    </message>
    <message>
        <source>Record file</source>
        <translation>Datensatzdatei</translation>
    </message>
    <message>
        <source>Plain text, %1, %2</source>
        <translation>Reiner Text, %1, %2</translation>
    </message>
    <message>
        <source>Empty file</source>
        <translation>Leere Datei</translation>
    </message>
    <message>
        <source>After record %1</source>
        <translation>Nach Datensatz %1</translation>
    </message>
    <message>
        <source>After line %1</source>
        <translation>Nach Zeile %1</translation>
    </message>
    <message>
        <source>Record %1 of %2</source>
        <translation>Datensatz %1 von %2</translation>
    </message>
    <message>
        <source>Line %1 of %2</source>
        <translation>Zeile %1 von %2</translation>
    </message>
    <message>
        <source>Column %1</source>
        <translation>Spalte %1</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Read-only</source>
        <translation>Schreibgeschützt</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Wird geladen</translation>
    </message>
    <message>
        <source>Not loaded: %1</source>
        <translation>Nicht geladen: %1</translation>
    </message>
    <message>
        <source>, %1 in %2</source>
        <translation>, %1 in %2</translation>
    </message>
    <message>
        <source>Removed on disk</source>
        <translation>Auf der Festplatte entfernt</translation>
    </message>
    <message>
        <source>Zoom %1%</source>
        <translation>Zoom %1%</translation>
    </message>
</context>
<context>
    <name>TFontDialog</name>
    <message>
        <source>&amp;Color...</source>
        <translation>&amp;Farbe...</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
</context>
<context>
    <name>TOpenDialog</name>
    <message>
        <source>Load Bio.dat file</source>
        <translation>Bio.dat-Datei laden</translation>
    </message>
    <message>
        <source>Bio Files ( bio.dat )</source>
        <translation>Bio-Dateien ( bio.dat )</translation>
    </message>
    <message>
        <source>All Files (*.*)</source>
        <translation>Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>the dialog cannot tell its name from one that is not UTF-8</source>
        <translation>der Dialog kann ihren Namen nicht von einem unterscheiden, der kein UTF-8 ist</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>TextSearch</name>
    <message>
        <source>The replacement has a character that this file cannot hold</source>
        <translation>Die Ersetzung enthält ein Zeichen, das diese Datei nicht aufnehmen kann</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>Valdrenn Biography Editor<byte value="xd"/>
<byte value="xd"/>
written by the Valdrenn Bio Editor authors<byte value="xd"/>
bioedit@example.org</source>
        <translation>Valdrenn-Biografie-Editor<byte value="xd"/>
<byte value="xd"/>
geschrieben von den Autoren des Valdrenn Bio Editor<byte value="xd"/>
bioedit@example.org</translation>
    </message>
</context>
<context>
    <name>TfrmViewForm</name>
    <message>
        <source>Cannot save file %1: it was not loaded</source>
        <translation>Datei %1 kann nicht gespeichert werden: sie wurde nicht geladen</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has been changed on disk since it was opened.<byte value="xd"/>
Do you wish to overwrite it?</source>
        <translation>&apos;%1&apos; wurde auf der Festplatte geändert, seit sie geöffnet wurde.<byte value="xd"/>
Wollen Sie sie überschreiben?</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has been changed.<byte value="xd"/>
Do you wish to save it?</source>
        <translation>&apos;%1&apos; wurde geändert.<byte value="xd"/>
Wollen Sie die Änderungen speichern?</translation>
    </message>
</context>
<context>
    <name>ViewMessages</name>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save A&amp;ll</source>
        <translation>&amp;Alle speichern</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Change View Font</source>
        <translation>Schrift der Ansicht ändern</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alles markieren</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Suchen...</translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation>&amp;Nächstes suchen</translation>
    </message>
    <message>
        <source>Find &amp;Previous</source>
        <translation>&amp;Vorheriges suchen</translation>
    </message>
    <message>
        <source>R&amp;eplace...</source>
        <translation>&amp;Ersetzen...</translation>
    </message>
    <message>
        <source>&amp;Go To...</source>
        <translation>&amp;Gehe zu...</translation>
    </message>
    <message>
        <source>Cascade</source>
        <translation>Überlappend</translation>
    </message>
    <message>
        <source>Tile</source>
        <translation>Nebeneinander</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Nächstes</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Vorheriges</translation>
    </message>
    <message>
        <source>Arrange Icons</source>
        <translation>Symbole anordnen</translation>
    </message>
</context>
</TS>
