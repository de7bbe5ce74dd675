<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AppConfig</name>
    <message>
        <source>Config.ini: %1 = &quot;%2&quot; %3; the default is used.</source>
        <translation>Config.ini：%1 = “%2” %3；已改用默认值。</translation>
    </message>
</context>
</TS>
