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
<context>
    <name>FilterBar</name>
    <message>
        <source>Show the rows that contain…</source>
        <translation>显示含有此文字的行…</translation>
    </message>
    <message>
        <source>Only the rows that contain this text are shown; Escape closes the bar</source>
        <translation>只显示含有此文字的行；按 Esc 关闭筛选栏</translation>
    </message>
    <message>
        <source>Close the filter (Escape)</source>
        <translation>关闭筛选（Esc）</translation>
    </message>
</context>
</TS>
