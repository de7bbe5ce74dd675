<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AppConfig</name>
    <message>
        <source>Config.ini: %1 = &quot;%2&quot; %3; the default is used.</source>
        <translation>Config.ini: %1 = &quot;%2&quot; %3; the default is used.</translation>
    </message>
</context>
<context>
    <name>FilterBar</name>
    <message>
        <source>Show the rows that contain…</source>
        <translation>Show the rows that contain…</translation>
    </message>
    <message>
        <source>Only the rows that contain this text are shown; Escape closes the bar</source>
        <translation>Only the rows that contain this text are shown; Escape closes the bar</translation>
    </message>
    <message>
        <source>Close the filter (Escape)</source>
        <translation>Close the filter (Escape)</translation>
    </message>
</context>
</TS>
