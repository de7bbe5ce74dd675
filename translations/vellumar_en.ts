<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Announcement</name>
    <message>
        <source>你的程序版本: </source>
        <translation>Your version: </translation>
    </message>
    <message>
        <source>最新版本: </source>
        <translation>Latest version: </translation>
    </message>
    <message>
        <source>现在更新吗？</source>
        <translation>Update now?</translation>
    </message>
    <message>
        <source>已经的最新版本了！</source>
        <translation>This is already the latest version.</translation>
    </message>
</context>
<context>
    <name>AppConfig</name>
    <message>
        <source>Config.ini: %1 = &quot;%2&quot; %3; the default is used.</source>
        <translation>Config.ini: %1 = &quot;%2&quot; %3; the default is used.</translation>
    </message>
    <message>
        <source>must be exactly 4 ASCII characters</source>
        <translation>must be exactly 4 ASCII characters</translation>
    </message>
    <message>
        <source>must be exactly 44 printable ASCII characters</source>
        <translation>must be exactly 44 printable ASCII characters</translation>
    </message>
    <message>
        <source>must be exactly 8 characters</source>
        <translation>must be exactly 8 characters</translation>
    </message>
    <message>
        <source>must be a web address that starts with http:// or https://</source>
        <translation>must be a web address that starts with http:// or https://</translation>
    </message>
    <message>
        <source>must name an encoding this system knows in which ASCII characters are single bytes, such as GBK</source>
        <translation>must name an encoding this system knows in which ASCII characters are single bytes, such as GBK</translation>
    </message>
    <message>
        <source>must be empty, en or zh_CN</source>
        <translation>must be empty, en or zh_CN</translation>
    </message>
    <message>
        <source>must be an address that starts with http:// or https://</source>
        <translation>must be an address that starts with http:// or https://</translation>
    </message>
    <message>
        <source>must be an address that starts with http://</source>
        <translation>must be an address that starts with http://</translation>
    </message>
    <message>
        <source>Config.ini: unknown key %1 outside a section</source>
        <translation>Config.ini: unknown key %1 outside a section</translation>
    </message>
    <message>
        <source>Config.ini: unknown key %1 in [%2]</source>
        <translation>Config.ini: unknown key %1 in [%2]</translation>
    </message>
    <message>
        <source>Config.ini: unknown key %1 in unknown section [%2]</source>
        <translation>Config.ini: unknown key %1 in unknown section [%2]</translation>
    </message>
    <message>
        <source>: did you mean %1?</source>
        <translation>: did you mean %1?</translation>
    </message>
    <message>
        <source>%1 could not be written</source>
        <translation>%1 could not be written</translation>
    </message>
    <message numerus="yes">
        <source>Config.ini has %n problem(s); the default is used where a value is wrong:</source>
        <translation>
            <numerusform>Config.ini has a problem; the default is used where a value is wrong:</numerusform>
            <numerusform>Config.ini has %n problems; the default is used where a value is wrong:</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BatchController</name>
    <message>
        <source>数据手册保存到</source>
        <translation>Save the datasheets into</translation>
    </message>
    <message>
        <source>粘贴的文字</source>
        <translation>the pasted text</translation>
    </message>
    <message>
        <source>Fetch a parts list...</source>
        <translation>Fetch a parts list...</translation>
    </message>
    <message>
        <source>Fetch a parts list</source>
        <translation>Fetch a parts list</translation>
    </message>
    <message>
        <source>Parts lists (*.txt *.csv *.tsv *.xml *.kicad_sch *.sch *.net);;All files (*)</source>
        <translation>Parts lists (*.txt *.csv *.tsv *.xml *.kicad_sch *.sch *.net);;All files (*)</translation>
    </message>
    <message>
        <source>没有找到路径: </source>
        <translation>Folder not found: </translation>
    </message>
    <message>
        <source>零件清单 %1 已完成</source>
        <translation>Parts list %1 done</translation>
    </message>
    <message>
        <source>无法读取型号列表: %1</source>
        <translation>Cannot read the parts list: %1</translation>
    </message>
    <message>
        <source>粘贴的文字里没有三个字符以上的型号。</source>
        <translation>No part names of three characters or more in the pasted text.</translation>
    </message>
</context>
<context>
    <name>BatchQuestion</name>
    <message>
        <source>更改...</source>
        <translation>Change...</translation>
    </message>
    <message>
        <source>把数据手册链接写入原理图</source>
        <translation>Write the datasheet links into the schematic</translation>
    </message>
    <message>
        <source>保存到 %1 吗？</source>
        <translation>Save into %1?</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>跳过：%1。</source>
        <translation>Skipped: %1.</translation>
    </message>
    <message>
        <source>%1 个不足三个字符</source>
        <translation>%1 shorter than 3 characters</translation>
    </message>
    <message>
        <source>%1 个只有数值</source>
        <translation>%1 values only</translation>
    </message>
    <message>
        <source>%1 个未装配</source>
        <translation>%1 not fitted</translation>
    </message>
    <message>
        <source>……还有 %1 个</source>
        <translation>... and %1 more</translation>
    </message>
    <message>
        <source>%1（跳过：不足三个字符）</source>
        <translation>%1 (skipped: shorter than 3 characters)</translation>
    </message>
    <message>
        <source>%1（跳过：%2）</source>
        <translation>%1 (skipped: %2)</translation>
    </message>
    <message>
        <source>在 %2 里找到 %1 个型号，下载它们的数据手册吗？</source>
        <translation>%1 part names found in %2: fetch their datasheets?</translation>
    </message>
    <message>
        <source>没有型号的零件也按其数值（Value、Comment）搜索</source>
        <translation>Also search the value (Value, Comment) of parts without a part number</translation>
    </message>
    <message>
        <source>显示全部...</source>
        <translation>Show all...</translation>
    </message>
</context>
<context>
    <name>BatchSummaryDialog</name>
    <message>
        <source>Parts list summary</source>
        <translation>Parts list summary</translation>
    </message>
    <message>
        <source>Save as CSV...</source>
        <translation>Save as CSV...</translation>
    </message>
    <message>
        <source>Save the summary</source>
        <translation>Save the summary</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
</context>
<context>
    <name>DesktopOpener</name>
    <message>
        <source>没有可以打开 PDF 文件的程序：请安装 PDF 阅读器。</source>
        <translation>No program opens PDF files: install a PDF viewer.</translation>
    </message>
    <message>
        <source>没有可以打开 %1 的程序。</source>
        <translation>No program opens %1.</translation>
    </message>
    <message>
        <source>%1 结束，代码 %2</source>
        <translation>%1 ended with code %2</translation>
    </message>
    <message>
        <source>无法打开 %1：%2</source>
        <translation>%1 could not be opened: %2</translation>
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
        <source>已保存 %n 个</source>
        <translation>
            <numerusform>%n saved</numerusform>
            <numerusform>%n saved</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>失败 %n 个</source>
        <translation>
            <numerusform>%n failed</numerusform>
            <numerusform>%n failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已取消 %n 个</source>
        <translation>
            <numerusform>%n cancelled</numerusform>
            <numerusform>%n cancelled</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DownloadDispatcher</name>
    <message>
        <source>没有找到路径: </source>
        <translation>Folder not found: </translation>
    </message>
    <message>
        <source>请先选中你要下载的文件！</source>
        <translation>Select a result to download first.</translation>
    </message>
    <message>
        <source>已经下载过！要重新下载吗？</source>
        <comment>%1: the file name, for a translation that names it</comment>
        <translation>Already downloaded: %1. Download it again?</translation>
    </message>
    <message>
        <source>……还有 %1 个</source>
        <translation>... and %1 more</translation>
    </message>
    <message>
        <source>这些文件已经下载过：
%1
要重新下载吗？</source>
        <translation>Already downloaded:
%1
Download them again?</translation>
    </message>
</context>
<context>
    <name>DownloadPool</name>
    <message>
        <source>%1: %2% (%3 of %4)</source>
        <translation>%1: %2% (%3 of %4)</translation>
    </message>
</context>
<context>
    <name>DownloadProgress</name>
    <message>
        <source>%1 active  %2%</source>
        <translation>%1 active  %2%</translation>
    </message>
    <message>
        <source>%1 active</source>
        <translation>%1 active</translation>
    </message>
    <message>
        <source>  %1 waiting</source>
        <translation>  %1 waiting</translation>
    </message>
    <message>
        <source>  %1 failed</source>
        <translation>  %1 failed</translation>
    </message>
</context>
<context>
    <name>DownloadedFilesController</name>
    <message>
        <source>保存路径中不能有字符: </source>
        <translation>The save folder cannot contain the character: </translation>
    </message>
    <message>
        <source>同时删除磁盘上的此文件么？</source>
        <translation>Delete this file from the disk as well?</translation>
    </message>
    <message>
        <source>回收站不可用。永久删除此文件么？</source>
        <translation>The trash is not available. Delete this file permanently?</translation>
    </message>
    <message>
        <source>清空DownLoad列表吗？</source>
        <translation>Clear the Download list?</translation>
    </message>
    <message>
        <source>把此文件移到回收站么？</source>
        <translation>Move this file to the trash?</translation>
    </message>
    <message>
        <source>无法把文件移到回收站: </source>
        <translation>Cannot move the file to the trash: </translation>
    </message>
</context>
<context>
    <name>DownloadedFilesModel</name>
    <message>
        <source>Read</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Path</translation>
    </message>
</context>
<context>
    <name>FileWrite</name>
    <message>
        <source>文件没有找到: %1</source>
        <translation>File not found: %1</translation>
    </message>
    <message>
        <source>文件是只读的，不能更改: %1</source>
        <translation>The file is read-only and cannot be changed: %1</translation>
    </message>
    <message>
        <source>文件操作失败: %1<byte value="xd"/>
(%2)</source>
        <translation>File operation failed: %1<byte value="xd"/>
(%2)</translation>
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
    <name>FormatSize</name>
    <message>
        <source>%1Byte</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>%1KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1MB</source>
        <translation>%1 MB</translation>
    </message>
</context>
<context>
    <name>HistoryController</name>
    <message>
        <source>文件没有找到！删除记录么？</source>
        <translation>File not found. Remove the record?</translation>
    </message>
</context>
<context>
    <name>HistoryFile</name>
    <message>
        <source>%1 正被另一个程序使用，请稍后再试。</source>
        <translation>%1 is in use by another program; please try again later.</translation>
    </message>
    <message>
        <source>%1: 无法建立锁文件 %2</source>
        <translation>%1: cannot create the lock file %2</translation>
    </message>
</context>
<context>
    <name>HistoryModel</name>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
</context>
<context>
    <name>KiCad</name>
    <message>
        <source>sheet &quot;%1&quot; (%2): not a KiCad schematic</source>
        <translation>sheet &quot;%1&quot; (%2): not a KiCad schematic</translation>
    </message>
    <message>
        <source>sheet &quot;%1&quot; (%2): %3</source>
        <translation>sheet &quot;%1&quot; (%2): %3</translation>
    </message>
    <message>
        <source>sheet %1: not read, more than %2 files</source>
        <translation>sheet %1: not read, more than %2 files</translation>
    </message>
    <message>
        <source>%1: not a KiCad schematic or netlist</source>
        <translation>%1: not a KiCad schematic or netlist</translation>
    </message>
    <message>
        <source>%1: not a readable KiCad file (line %2: %3)</source>
        <translation>%1: not a readable KiCad file (line %2: %3)</translation>
    </message>
</context>
<context>
    <name>LibraryController</name>
    <message>
        <source>This page cannot be shown.</source>
        <translation>This page cannot be shown.</translation>
    </message>
    <message>
        <source>No datasheet holds these words</source>
        <translation>No datasheet holds these words</translation>
    </message>
    <message>
        <source>Type words found inside your datasheets</source>
        <translation>Type words found inside your datasheets</translation>
    </message>
</context>
<context>
    <name>LibraryFolderModel</name>
    <message>
        <source>%1 (missing)</source>
        <translation>%1 (missing)</translation>
    </message>
    <message>
        <source>%1 (save folder)</source>
        <translation>%1 (save folder)</translation>
    </message>
    <message>
        <source>Not there now: its datasheets stay in the library until it is dropped</source>
        <translation>Not there now: its datasheets stay in the library until it is dropped</translation>
    </message>
    <message>
        <source>The save folder is always in the library</source>
        <translation>The save folder is always in the library</translation>
    </message>
    <message>
        <source>A project&apos;s datasheet folder</source>
        <translation>A project&apos;s datasheet folder</translation>
    </message>
</context>
<context>
    <name>LibraryFolders</name>
    <message>
        <source>%1: cannot take its lock file</source>
        <translation>%1: cannot take its lock file</translation>
    </message>
</context>
<context>
    <name>LibraryPage</name>
    <message>
        <source>Words inside the datasheets: &quot;quoted phrase&quot;, prefix*, -word</source>
        <translation>Words inside the datasheets: &quot;quoted phrase&quot;, prefix*, -word</translation>
    </message>
    <message>
        <source>Finds the save folder&apos;s datasheets by the words inside them</source>
        <translation>Finds the save folder&apos;s datasheets by the words inside them</translation>
    </message>
    <message>
        <source>How many of the save folder&apos;s PDFs the library holds</source>
        <translation>How many of the save folder&apos;s PDFs the library holds</translation>
    </message>
    <message>
        <source>Best match first; Enter or a double-click opens the PDF</source>
        <translation>Best match first; Enter or a double-click opens the PDF</translation>
    </message>
    <message>
        <source>The folders whose PDFs the library holds: the save folder and the datasheet folders of KiCad projects fetched into</source>
        <translation>The folders whose PDFs the library holds: the save folder and the datasheet folders of KiCad projects fetched into</translation>
    </message>
    <message>
        <source>Drop Folder</source>
        <translation>Drop Folder</translation>
    </message>
    <message>
        <source>Takes the selected project folder&apos;s PDFs out of the library; the files stay on disk</source>
        <translation>Takes the selected project folder&apos;s PDFs out of the library; the files stay on disk</translation>
    </message>
</context>
<context>
    <name>LibraryResultModel</name>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>nearest: %1</source>
        <translation>nearest: %1</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>name</translation>
    </message>
    <message>
        <source>网站描述</source>
        <translation>site description</translation>
    </message>
    <message>
        <source>另见：%1</source>
        <translation>also at %1</translation>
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
    <name>PartsList</name>
    <message>
        <source>%1: no column &quot;%2&quot; in the first %3 rows. The headers found are: %4.</source>
        <translation>%1: no column &quot;%2&quot; in the first %3 rows. The headers found are: %4.</translation>
    </message>
    <message>
        <source>%1: a spreadsheet file: save it as CSV in the spreadsheet program and give that file</source>
        <translation>%1: a spreadsheet file: save it as CSV in the spreadsheet program and give that file</translation>
    </message>
    <message>
        <source>Read are: KiCad schematics (.kicad_sch, KiCad 5 .sch), KiCad netlists and XML BOMs, CSV, TSV or semicolon tables with a part-number column (%1), and plain text with one part name per line.</source>
        <translation>Read are: KiCad schematics (.kicad_sch, KiCad 5 .sch), KiCad netlists and XML BOMs, CSV, TSV or semicolon tables with a part-number column (%1), and plain text with one part name per line.</translation>
    </message>
    <message>
        <source>%1: too large (%2 MB; at most %3 MB)</source>
        <translation>%1: too large (%2 MB; at most %3 MB)</translation>
    </message>
    <message>
        <source>%1: not a parts list of a format read here. %2</source>
        <translation>%1: not a parts list of a format read here. %2</translation>
    </message>
    <message>
        <source>%1: an XML file of another kind (&lt;%2&gt;). %3</source>
        <translation>%1: an XML file of another kind (&lt;%2&gt;). %3</translation>
    </message>
    <message>
        <source>%1: not a regular file (a named pipe, a device or a socket), not read</source>
        <translation>%1: not a regular file (a named pipe, a device or a socket), not read</translation>
    </message>
    <message>
        <source>%1: not a readable parts list: elements nested more than %2 deep (line %3)</source>
        <translation>%1: not a readable parts list: elements nested more than %2 deep (line %3)</translation>
    </message>
    <message>
        <source>%1: too large for an XML parts list (%2 MB; at most %3 MB)</source>
        <translation>%1: too large for an XML parts list (%2 MB; at most %3 MB)</translation>
    </message>
    <message>
        <source>%1: not a readable parts list (line %2: %3)</source>
        <translation>%1: not a readable parts list (line %2: %3)</translation>
    </message>
    <message>
        <source>%1: not a text file</source>
        <translation>%1: not a text file</translation>
    </message>
    <message>
        <source>%1: no part column. The headers found are: %2. A part column is headed by one of: %3.</source>
        <translation>%1: no part column. The headers found are: %2. A part column is headed by one of: %3.</translation>
    </message>
    <message>
        <source>%1: no part names</source>
        <translation>%1: no part names</translation>
    </message>
    <message>
        <source>%1: no part names of three characters or more</source>
        <translation>%1: no part names of three characters or more</translation>
    </message>
    <message>
        <source>%1: no such file</source>
        <translation>%1: no such file</translation>
    </message>
    <message>
        <source>%1: a folder, not a parts list</source>
        <translation>%1: a folder, not a parts list</translation>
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
        <source>下载完成：%1</source>
        <translation>Downloads finished: %1</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>%1 不是普通文件（可能是管道、文件夹或设备），程序不读也不写它。</source>
        <translation>%1 is not a regular file (perhaps a pipe, a folder or a device); the program neither reads nor writes it.</translation>
    </message>
</context>
<context>
    <name>RowAction</name>
    <message>
        <source>意外错误</source>
        <translation>Unexpected error</translation>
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
    <name>SaveFolder</name>
    <message>
        <source>换行</source>
        <translation>line break</translation>
    </message>
</context>
<context>
    <name>SearchController</name>
    <message>
        <source>型号名称必须大于2个字符！</source>
        <translation>The part name must be longer than 2 characters.</translation>
    </message>
    <message>
        <source>没有与 %1 匹配的型号</source>
        <translation>No part matches %1</translation>
    </message>
    <message>
        <source>数据手册网站返回了错误：%1</source>
        <translation>The datasheet site answered with an error: %1</translation>
    </message>
    <message>
        <source>无法连接数据手册网站：%1</source>
        <translation>The datasheet site could not be reached: %1</translation>
    </message>
    <message>
        <source>还没有设置数据手册网站，搜索无法进行。现在设置吗？</source>
        <translation>No datasheet site is set up yet, so searches cannot work. Set one up now?</translation>
    </message>
    <message>
        <source>没有设置数据手册网站：在 Option 页点击“Datasheet site...”。</source>
        <translation>No datasheet site is set up: click &quot;Datasheet site...&quot; on the Settings page.</translation>
    </message>
</context>
<context>
    <name>SearchResultsModel</name>
    <message>
        <source>NO</source>
        <translation>#</translation>
    </message>
    <message>
        <source>Part no</source>
        <translation>Part no.</translation>
    </message>
    <message>
        <source>Electronics Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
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
    <message>
        <source>The site&apos;s number of the result; * marks a result not downloaded yet</source>
        <translation>The site&apos;s number of the result; * marks a result not downloaded yet</translation>
    </message>
</context>
<context>
    <name>ShellOps</name>
    <message>
        <source>不是可执行的程序</source>
        <translation>not an executable program</translation>
    </message>
</context>
<context>
    <name>SiteDialog</name>
    <message>
        <source>Datasheet site</source>
        <translation>Datasheet site</translation>
    </message>
    <message>
        <source>The site&apos;s address; searches ask &lt;address&gt;/view.jsp?Searchword=&lt;part&gt;</source>
        <translation>The site&apos;s address; searches ask &lt;address&gt;/view.jsp?Searchword=&lt;part&gt;</translation>
    </message>
    <message>
        <source>The address of the host the site&apos;s PDF files come from</source>
        <translation>The address of the host the site&apos;s PDF files come from</translation>
    </message>
    <message>
        <source>The address of the server that announces new versions</source>
        <translation>The address of the server that announces new versions</translation>
    </message>
    <message>
        <source>Search page</source>
        <translation>Search page</translation>
    </message>
    <message>
        <source>PDF host</source>
        <translation>PDF host</translation>
    </message>
    <message>
        <source>Update server</source>
        <translation>Update server</translation>
    </message>
    <message>
        <source>What the check and the test found</source>
        <translation>What the check and the test found</translation>
    </message>
    <message>
        <source>Config.ini: %1</source>
        <translation>Config.ini: %1</translation>
    </message>
    <message>
        <source>&amp;Test</source>
        <translation>&amp;Test</translation>
    </message>
    <message>
        <source>Search the site for %1 and tell what its page lists</source>
        <translation>Search the site for %1 and tell what its page lists</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Write the addresses into Config.ini and use them from now on</source>
        <translation>Write the addresses into Config.ini and use them from now on</translation>
    </message>
    <message>
        <source>&amp;Search page:</source>
        <translation>&amp;Search page:</translation>
    </message>
    <message>
        <source>&amp;PDF host:</source>
        <translation>&amp;PDF host:</translation>
    </message>
    <message>
        <source>&amp;Update server:</source>
        <translation>&amp;Update server:</translation>
    </message>
    <message>
        <source>PDF host: the name must have at least 4 characters</source>
        <translation>PDF host: the name must have at least 4 characters</translation>
    </message>
    <message>
        <source>Search page: %1</source>
        <translation>Search page: %1</translation>
    </message>
    <message>
        <source>Asking %1 ...</source>
        <translation>Asking %1 ...</translation>
    </message>
    <message>
        <source>无法连接数据手册网站：%1</source>
        <translation>The datasheet site could not be reached: %1</translation>
    </message>
    <message numerus="yes">
        <source>The site answered: %n part(s) found for %1.</source>
        <translation>
            <numerusform>The site answered: one part found for %1.</numerusform>
            <numerusform>The site answered: %n parts found for %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>The site answered, but its page for %1 lists no part: is this the address of the datasheet site?</source>
        <translation>The site answered, but its page for %1 lists no part: is this the address of the datasheet site?</translation>
    </message>
    <message>
        <source>数据手册网站返回了错误：%1</source>
        <translation>The datasheet site answered with an error: %1</translation>
    </message>
</context>
<context>
    <name>UpdateController</name>
    <message>
        <source>无法启动更新程序: </source>
        <translation>Cannot start the updater: </translation>
    </message>
    <message>
        <source>%1 没有更新信息。</source>
        <translation>No update information at %1.</translation>
    </message>
    <message>
        <source>%1 没有更新信息（%2）。</source>
        <translation>No update information at %1 (%2).</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>Part &amp;Name:</source>
        <translation>Part &amp;Name:</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>&amp;DownLoad</source>
        <translation>&amp;Download</translation>
    </message>
    <message>
        <source>Save &amp;Path:</source>
        <translation>Save &amp;Path:</translation>
    </message>
    <message>
        <source>&amp;Change</source>
        <translation>&amp;Change</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>自动检查更新</source>
        <translation>Check for &amp;updates</translation>
    </message>
    <message>
        <source>自动列出所有文件</source>
        <translation>&amp;List all PDF files</translation>
    </message>
    <message>
        <source>自动下载第一项</source>
        <translation>Download the &amp;first result</translation>
    </message>
    <message>
        <source>下载完成后自动打开</source>
        <translation>&amp;Open when saved</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>DownLoad</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>History</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Option</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>The part name to search for; Enter searches (Ctrl+L)</source>
        <translation>The part name to search for; Enter searches (Ctrl+L)</translation>
    </message>
    <message>
        <source>Search the datasheet site for the part name (Alt+S)</source>
        <translation>Search the datasheet site for the part name (Alt+S)</translation>
    </message>
    <message>
        <source>Download the datasheets of the selected results (Alt+D)</source>
        <translation>Download the datasheets of the selected results (Alt+D)</translation>
    </message>
    <message>
        <source>The folder the datasheets are saved in (Alt+P)</source>
        <translation>The folder the datasheets are saved in (Alt+P)</translation>
    </message>
    <message>
        <source>Choose the save folder (Alt+C)</source>
        <translation>Choose the save folder (Alt+C)</translation>
    </message>
    <message>
        <source>The pages: Ctrl+1 to Ctrl+%1</source>
        <translation>The pages: Ctrl+1 to Ctrl+%1</translation>
    </message>
    <message>
        <source>The parts found; a double-click or Enter downloads the selected ones</source>
        <translation>The parts found; a double-click or Enter downloads the selected ones</translation>
    </message>
    <message>
        <source>The PDF files of the save folder, * for a new one not opened yet; a double-click opens, F5 lists the folder again, Delete moves the file to the trash</source>
        <translation>The PDF files of the save folder, * for a new one not opened yet; a double-click opens, F5 lists the folder again, Delete moves the file to the trash</translation>
    </message>
    <message>
        <source>Every datasheet downloaded; a click on a column sorts by it, a double-click opens, Ctrl+F shows only the rows with a text</source>
        <translation>Every datasheet downloaded; a click on a column sorts by it, a double-click opens, Ctrl+F shows only the rows with a text</translation>
    </message>
    <message>
        <source>What the program has done since it started</source>
        <translation>What the program has done since it started</translation>
    </message>
    <message>
        <source>Options, kept in Set.ini</source>
        <translation>Options, kept in Set.ini</translation>
    </message>
    <message>
        <source>Ask the update server for a newer version at every start (Alt+U)</source>
        <translation>Ask the update server for a newer version at every start (Alt+U)</translation>
    </message>
    <message>
        <source>List the PDF files of the save folder on the DownLoad page (Alt+L)</source>
        <translation>List the PDF files of the save folder on the Download page (Alt+L)</translation>
    </message>
    <message>
        <source>Download the first result as soon as a search ends (Alt+F)</source>
        <translation>Download the first result as soon as a search ends (Alt+F)</translation>
    </message>
    <message>
        <source>Open each datasheet once it is saved (Alt+O)</source>
        <translation>Open each datasheet once it is saved (Alt+O)</translation>
    </message>
    <message>
        <source>The library is reading the save folder&apos;s PDFs</source>
        <translation>The library is reading the save folder&apos;s PDFs</translation>
    </message>
    <message>
        <source>Library</source>
        <translation>Library</translation>
    </message>
    <message numerus="yes">
        <source>还有 %n 个下载正在进行或等待，关闭将停止它们。仍要关闭吗？</source>
        <translation>
            <numerusform>%n download is still running or waiting and will be stopped. Close anyway?</numerusform>
            <numerusform>%n downloads are still running or waiting and will be stopped. Close anyway?</numerusform>
        </translation>
    </message>
    <message>
        <source>Datasheet si&amp;te...</source>
        <translation>Datasheet si&amp;te...</translation>
    </message>
    <message>
        <source>Lan&amp;guage:</source>
        <translation>Lan&amp;guage:</translation>
    </message>
    <message>
        <source>Built-in</source>
        <translation>Built-in</translation>
    </message>
    <message>
        <source>The addresses of the datasheet site and the update server, kept in Config.ini (Alt+T)</source>
        <translation>The addresses of the datasheet site and the update server, kept in Config.ini (Alt+T)</translation>
    </message>
    <message>
        <source>The language of the window&apos;s texts, from the next start (Alt+G)</source>
        <translation>The language of the window&apos;s texts, from the next start (Alt+G)</translation>
    </message>
    <message>
        <source>The window changes to %1 when Vellumar starts next.</source>
        <translation>The window changes to %1 when Vellumar starts next.</translation>
    </message>
</context>
</TS>
