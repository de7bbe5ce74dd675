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
    <name>DownloadBurst</name>
    <message>
        <source>waiting</source>
        <translation>waiting</translation>
    </message>
    <message>
        <source>running</source>
        <translation>running</translation>
    </message>
    <message>
        <source>saved</source>
        <translation>saved</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>cancelled</translation>
    </message>
    <message numerus="yes">
        <source>... and %n more</source>
        <translation>
            <numerusform>... and %n more</numerusform>
            <numerusform>... and %n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n saved</source>
        <translation>
            <numerusform>%n saved</numerusform>
            <numerusform>%n saved</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation>
            <numerusform>%n failed</numerusform>
            <numerusform>%n failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n cancelled</source>
        <translation>
            <numerusform>%n cancelled</numerusform>
            <numerusform>%n cancelled</numerusform>
        </translation>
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
<context>
    <name>ListMenus</name>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>Open the containing &amp;folder</source>
        <translation>Open the containing &amp;folder</translation>
    </message>
    <message>
        <source>&amp;Copy the path</source>
        <translation>&amp;Copy the path</translation>
    </message>
    <message>
        <source>Move to the &amp;trash</source>
        <translation>Move to the &amp;trash</translation>
    </message>
    <message>
        <source>&amp;Copy the link</source>
        <translation>&amp;Copy the link</translation>
    </message>
    <message>
        <source>&amp;Download again</source>
        <translation>&amp;Download again</translation>
    </message>
    <message>
        <source>Forget this &amp;record</source>
        <translation>Forget this &amp;record</translation>
    </message>
</context>
<context>
    <name>QueueController</name>
    <message>
        <source>&amp;Download</source>
        <translation>&amp;Download</translation>
    </message>
    <message>
        <source>&amp;Cancel download</source>
        <translation>&amp;Cancel download</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Retry</translation>
    </message>
    <message>
        <source>Open the part &amp;page in the browser</source>
        <translation>Open the part &amp;page in the browser</translation>
    </message>
    <message>
        <source>Copy the &amp;link</source>
        <translation>Copy the &amp;link</translation>
    </message>
    <message>
        <source>Downloads finished: %1</source>
        <translation>Downloads finished: %1</translation>
    </message>
</context>
<context>
    <name>RowDownloads</name>
    <message>
        <source>no file name in the page address</source>
        <translation>no file name in the page address</translation>
    </message>
</context>
<context>
    <name>SearchResultsModel</name>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>In history</source>
        <translation>In history</translation>
    </message>
    <message>
        <source>In folder</source>
        <translation>In folder</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>Running %1%</source>
        <translation>Running %1%</translation>
    </message>
    <message>
        <source>Saved: %1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Failed: %1</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelled</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message numerus="yes">
        <source>%n download(s) still running or waiting will be stopped. Close anyway?</source>
        <translation>
            <numerusform>%n download is still running or waiting and will be stopped. Close anyway?</numerusform>
            <numerusform>%n downloads are still running or waiting and will be stopped. Close anyway?</numerusform>
        </translation>
    </message>
</context>
</TS>
