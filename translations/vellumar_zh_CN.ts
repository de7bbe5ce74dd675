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
    <name>DownloadBurst</name>
    <message>
        <source>waiting</source>
        <translation>等待中</translation>
    </message>
    <message>
        <source>running</source>
        <translation>下载中</translation>
    </message>
    <message>
        <source>saved</source>
        <translation>已保存</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>已取消</translation>
    </message>
    <message numerus="yes">
        <source>... and %n more</source>
        <translation>
            <numerusform>……另有 %n 个</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n saved</source>
        <translation>
            <numerusform>已保存 %n 个</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation>
            <numerusform>失败 %n 个</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n cancelled</source>
        <translation>
            <numerusform>已取消 %n 个</numerusform>
        </translation>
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
<context>
    <name>RowDownloads</name>
    <message>
        <source>no file name in the page address</source>
        <translation>网页地址中没有文件名</translation>
    </message>
</context>
<context>
    <name>SearchResultsModel</name>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>In history</source>
        <translation>已在历史中</translation>
    </message>
    <message>
        <source>In folder</source>
        <translation>已在文件夹中</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>等待中</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>下载中</translation>
    </message>
    <message>
        <source>Running %1%</source>
        <translation>下载中 %1%</translation>
    </message>
    <message>
        <source>Saved: %1</source>
        <translation>已保存：%1</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>失败：%1</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>已取消</translation>
    </message>
</context>
</TS>
