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
</TS>
