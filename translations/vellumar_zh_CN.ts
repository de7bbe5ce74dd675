<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Announcement</name>
    <message>
        <source>你的程序版本: </source>
        <translation>你的程序版本: </translation>
    </message>
    <message>
        <source>最新版本: </source>
        <translation>最新版本: </translation>
    </message>
    <message>
        <source>现在更新吗？</source>
        <translation>现在更新吗？</translation>
    </message>
    <message>
        <source>已经的最新版本了！</source>
        <translation>已经的最新版本了！</translation>
    </message>
</context>
<context>
    <name>AppConfig</name>
    <message>
        <source>Config.ini: %1 = &quot;%2&quot; %3; the default is used.</source>
        <translation>Config.ini：%1 = “%2” %3；已改用默认值。</translation>
    </message>
    <message>
        <source>must be exactly 4 ASCII characters</source>
        <translation>必须正好是 4 个 ASCII 字符</translation>
    </message>
    <message>
        <source>must be exactly 44 printable ASCII characters</source>
        <translation>必须正好是 44 个可打印的 ASCII 字符</translation>
    </message>
    <message>
        <source>must be exactly 8 characters</source>
        <translation>必须正好是 8 个字符</translation>
    </message>
    <message>
        <source>must be a web address that starts with http:// or https://</source>
        <translation>必须是以 http:// 或 https:// 开头的网址</translation>
    </message>
    <message>
        <source>must name an encoding this system knows in which ASCII characters are single bytes, such as GBK</source>
        <translation>必须是本系统认识、且 ASCII 字符占一个字节的编码名称，例如 GBK</translation>
    </message>
    <message>
        <source>must be empty, en or zh_CN</source>
        <translation>必须为空、en 或 zh_CN</translation>
    </message>
    <message>
        <source>must be an address that starts with http:// or https://</source>
        <translation>必须是以 http:// 或 https:// 开头的地址</translation>
    </message>
    <message>
        <source>must be an address that starts with http://</source>
        <translation>必须是以 http:// 开头的地址</translation>
    </message>
    <message>
        <source>Config.ini: unknown key %1 outside a section</source>
        <translation>Config.ini: 节之外的未知键 %1</translation>
    </message>
    <message>
        <source>Config.ini: unknown key %1 in [%2]</source>
        <translation>Config.ini: [%2] 中的未知键 %1</translation>
    </message>
    <message>
        <source>Config.ini: unknown key %1 in unknown section [%2]</source>
        <translation>Config.ini: 未知节 [%2] 中的未知键 %1</translation>
    </message>
    <message>
        <source>: did you mean %1?</source>
        <translation>：是否应为 %1？</translation>
    </message>
    <message>
        <source>%1 could not be written</source>
        <translation>无法写入 %1</translation>
    </message>
    <message numerus="yes">
        <source>Config.ini has %n problem(s); the default is used where a value is wrong:</source>
        <translation>
            <numerusform>Config.ini 有 %n 个问题；错误的值使用默认值：</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BatchController</name>
    <message>
        <source>数据手册保存到</source>
        <translation>数据手册保存到</translation>
    </message>
    <message>
        <source>粘贴的文字</source>
        <translation>粘贴的文字</translation>
    </message>
    <message>
        <source>Fetch a parts list...</source>
        <translation>获取零件清单...</translation>
    </message>
    <message>
        <source>Fetch a parts list</source>
        <translation>获取零件清单</translation>
    </message>
    <message>
        <source>Parts lists (*.txt *.csv *.tsv *.xml *.kicad_sch *.sch *.net);;All files (*)</source>
        <translation>零件清单 (*.txt *.csv *.tsv *.xml *.kicad_sch *.sch *.net);;所有文件 (*)</translation>
    </message>
    <message>
        <source>没有找到路径: </source>
        <translation>没有找到路径: </translation>
    </message>
    <message>
        <source>零件清单 %1 已完成</source>
        <translation>零件清单 %1 已完成</translation>
    </message>
    <message>
        <source>无法读取型号列表: %1</source>
        <translation>无法读取型号列表: %1</translation>
    </message>
    <message>
        <source>粘贴的文字里没有三个字符以上的型号。</source>
        <translation>粘贴的文字里没有三个字符以上的型号。</translation>
    </message>
</context>
<context>
    <name>BatchQuestion</name>
    <message>
        <source>更改...</source>
        <translation>更改...</translation>
    </message>
    <message>
        <source>把数据手册链接写入原理图</source>
        <translation>把数据手册链接写入原理图</translation>
    </message>
    <message>
        <source>保存到 %1 吗？</source>
        <translation>保存到 %1 吗？</translation>
    </message>
    <message>
        <source>，</source>
        <translation>，</translation>
    </message>
    <message>
        <source>跳过：%1。</source>
        <translation>跳过：%1。</translation>
    </message>
    <message>
        <source>%1 个不足三个字符</source>
        <translation>%1 个不足三个字符</translation>
    </message>
    <message>
        <source>%1 个只有数值</source>
        <translation>%1 个只有数值</translation>
    </message>
    <message>
        <source>%1 个未装配</source>
        <translation>%1 个未装配</translation>
    </message>
    <message>
        <source>……还有 %1 个</source>
        <translation>……还有 %1 个</translation>
    </message>
    <message>
        <source>%1（跳过：不足三个字符）</source>
        <translation>%1（跳过：不足三个字符）</translation>
    </message>
    <message>
        <source>%1（跳过：%2）</source>
        <translation>%1（跳过：%2）</translation>
    </message>
    <message>
        <source>在 %2 里找到 %1 个型号，下载它们的数据手册吗？</source>
        <translation>在 %2 里找到 %1 个型号，下载它们的数据手册吗？</translation>
    </message>
    <message>
        <source>没有型号的零件也按其数值（Value、Comment）搜索</source>
        <translation>没有型号的零件也按其数值（Value、Comment）搜索</translation>
    </message>
    <message>
        <source>显示全部...</source>
        <translation>显示全部...</translation>
    </message>
</context>
<context>
    <name>BatchSummaryDialog</name>
    <message>
        <source>Parts list summary</source>
        <translation>零件清单汇总</translation>
    </message>
    <message>
        <source>Save as CSV...</source>
        <translation>另存为 CSV...</translation>
    </message>
    <message>
        <source>Save the summary</source>
        <translation>保存汇总</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
</context>
<context>
    <name>DesktopOpener</name>
    <message>
        <source>没有可以打开 PDF 文件的程序：请安装 PDF 阅读器。</source>
        <translation>没有可以打开 PDF 文件的程序：请安装 PDF 阅读器。</translation>
    </message>
    <message>
        <source>没有可以打开 %1 的程序。</source>
        <translation>没有可以打开 %1 的程序。</translation>
    </message>
    <message>
        <source>%1 结束，代码 %2</source>
        <translation>%1 结束，代码 %2</translation>
    </message>
    <message>
        <source>无法打开 %1：%2</source>
        <translation>无法打开 %1：%2</translation>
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
        <source>已保存 %n 个</source>
        <translation>
            <numerusform>已保存 %n 个</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>失败 %n 个</source>
        <translation>
            <numerusform>失败 %n 个</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已取消 %n 个</source>
        <translation>
            <numerusform>已取消 %n 个</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DownloadDispatcher</name>
    <message>
        <source>没有找到路径: </source>
        <translation>没有找到路径: </translation>
    </message>
    <message>
        <source>请先选中你要下载的文件！</source>
        <translation>请先选中你要下载的文件！</translation>
    </message>
    <message>
        <source>已经下载过！要重新下载吗？</source>
        <comment>%1: the file name, for a translation that names it</comment>
        <translation>已经下载过！要重新下载吗？</translation>
    </message>
    <message>
        <source>……还有 %1 个</source>
        <translation>……还有 %1 个</translation>
    </message>
    <message>
        <source>这些文件已经下载过：
%1
要重新下载吗？</source>
        <translation>这些文件已经下载过：
%1
要重新下载吗？</translation>
    </message>
</context>
<context>
    <name>DownloadPool</name>
    <message>
        <source>%1: %2% (%3 of %4)</source>
        <translation>%1: %2%（%3 / %4）</translation>
    </message>
</context>
<context>
    <name>DownloadProgress</name>
    <message>
        <source>%1 active  %2%</source>
        <translation>%1 个进行中  %2%</translation>
    </message>
    <message>
        <source>%1 active</source>
        <translation>%1 个进行中</translation>
    </message>
    <message>
        <source>  %1 waiting</source>
        <translation>  %1 个等待中</translation>
    </message>
    <message>
        <source>  %1 failed</source>
        <translation>  %1 个失败</translation>
    </message>
</context>
<context>
    <name>DownloadedFilesController</name>
    <message>
        <source>保存路径中不能有字符: </source>
        <translation>保存路径中不能有字符: </translation>
    </message>
    <message>
        <source>同时删除磁盘上的此文件么？</source>
        <translation>同时删除磁盘上的此文件么？</translation>
    </message>
    <message>
        <source>回收站不可用。永久删除此文件么？</source>
        <translation>回收站不可用。永久删除此文件么？</translation>
    </message>
    <message>
        <source>清空DownLoad列表吗？</source>
        <translation>清空DownLoad列表吗？</translation>
    </message>
    <message>
        <source>把此文件移到回收站么？</source>
        <translation>把此文件移到回收站么？</translation>
    </message>
    <message>
        <source>无法把文件移到回收站: </source>
        <translation>无法把文件移到回收站: </translation>
    </message>
</context>
<context>
    <name>DownloadedFilesModel</name>
    <message>
        <source>Read</source>
        <translation>已读</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>路径</translation>
    </message>
</context>
<context>
    <name>FileWrite</name>
    <message>
        <source>文件没有找到: %1</source>
        <translation>文件没有找到: %1</translation>
    </message>
    <message>
        <source>文件是只读的，不能更改: %1</source>
        <translation>文件是只读的，不能更改: %1</translation>
    </message>
    <message>
        <source>文件操作失败: %1<byte value="xd"/>
(%2)</source>
        <translation>文件操作失败: %1<byte value="xd"/>
(%2)</translation>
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
    <name>FormatSize</name>
    <message>
        <source>%1Byte</source>
        <translation>%1 字节</translation>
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
        <translation>文件没有找到！删除记录么？</translation>
    </message>
</context>
<context>
    <name>HistoryFile</name>
    <message>
        <source>%1 正被另一个程序使用，请稍后再试。</source>
        <translation>%1 正被另一个程序使用，请稍后再试。</translation>
    </message>
    <message>
        <source>%1: 无法建立锁文件 %2</source>
        <translation>%1: 无法建立锁文件 %2</translation>
    </message>
</context>
<context>
    <name>HistoryModel</name>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>网址</translation>
    </message>
</context>
<context>
    <name>KiCad</name>
    <message>
        <source>sheet &quot;%1&quot; (%2): not a KiCad schematic</source>
        <translation>图纸“%1”（%2）: 不是 KiCad 原理图</translation>
    </message>
    <message>
        <source>sheet &quot;%1&quot; (%2): %3</source>
        <translation>图纸“%1”（%2）: %3</translation>
    </message>
    <message>
        <source>sheet %1: not read, more than %2 files</source>
        <translation>图纸 %1: 未读取，文件超过 %2 个</translation>
    </message>
    <message>
        <source>%1: not a KiCad schematic or netlist</source>
        <translation>%1: 不是 KiCad 原理图或网表</translation>
    </message>
    <message>
        <source>%1: not a readable KiCad file (line %2: %3)</source>
        <translation>%1: 不是可读的 KiCad 文件（第 %2 行: %3）</translation>
    </message>
</context>
<context>
    <name>LibraryController</name>
    <message>
        <source>This page cannot be shown.</source>
        <translation>无法显示此页。</translation>
    </message>
    <message>
        <source>No datasheet holds these words</source>
        <translation>没有数据手册包含这些词</translation>
    </message>
    <message>
        <source>Type words found inside your datasheets</source>
        <translation>输入数据手册中的词语</translation>
    </message>
</context>
<context>
    <name>LibraryFolderModel</name>
    <message>
        <source>%1 (missing)</source>
        <translation>%1（不存在）</translation>
    </message>
    <message>
        <source>%1 (save folder)</source>
        <translation>%1（保存文件夹）</translation>
    </message>
    <message>
        <source>Not there now: its datasheets stay in the library until it is dropped</source>
        <translation>现在找不到此文件夹：移除之前，其中的资料仍留在资料库中</translation>
    </message>
    <message>
        <source>The save folder is always in the library</source>
        <translation>保存文件夹始终在资料库中</translation>
    </message>
    <message>
        <source>A project&apos;s datasheet folder</source>
        <translation>项目的资料文件夹</translation>
    </message>
</context>
<context>
    <name>LibraryFolders</name>
    <message>
        <source>%1: cannot take its lock file</source>
        <translation>%1：无法取得其锁文件</translation>
    </message>
</context>
<context>
    <name>LibraryPage</name>
    <message>
        <source>Words inside the datasheets: &quot;quoted phrase&quot;, prefix*, -word</source>
        <translation>资料中的文字：&quot;带引号的词组&quot;、前缀*、-排除词</translation>
    </message>
    <message>
        <source>Finds the save folder&apos;s datasheets by the words inside them</source>
        <translation>按资料中的文字查找保存文件夹中的资料</translation>
    </message>
    <message>
        <source>How many of the save folder&apos;s PDFs the library holds</source>
        <translation>资料库已收录保存文件夹中的多少份 PDF</translation>
    </message>
    <message>
        <source>Best match first; Enter or a double-click opens the PDF</source>
        <translation>最匹配的在前；按回车或双击打开 PDF</translation>
    </message>
    <message>
        <source>The folders whose PDFs the library holds: the save folder and the datasheet folders of KiCad projects fetched into</source>
        <translation>资料库收录其 PDF 的文件夹：保存文件夹，以及下载过的 KiCad 项目的资料文件夹</translation>
    </message>
    <message>
        <source>Drop Folder</source>
        <translation>移除文件夹</translation>
    </message>
    <message>
        <source>Takes the selected project folder&apos;s PDFs out of the library; the files stay on disk</source>
        <translation>把所选项目文件夹的 PDF 移出资料库；文件仍留在磁盘上</translation>
    </message>
</context>
<context>
    <name>LibraryResultModel</name>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>页</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>nearest: %1</source>
        <translation>最接近：%1</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>文件名</translation>
    </message>
    <message>
        <source>网站描述</source>
        <translation>网站描述</translation>
    </message>
    <message>
        <source>另见：%1</source>
        <translation>另见：%1</translation>
    </message>
</context>
<context>
    <name>ListMenus</name>
    <message>
        <source>&amp;Open</source>
        <translation>打开(&amp;O)</translation>
    </message>
    <message>
        <source>Open the containing &amp;folder</source>
        <translation>打开所在文件夹(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Copy the path</source>
        <translation>复制路径(&amp;C)</translation>
    </message>
    <message>
        <source>Move to the &amp;trash</source>
        <translation>移到回收站(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Copy the link</source>
        <translation>复制链接(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Download again</source>
        <translation>重新下载(&amp;D)</translation>
    </message>
    <message>
        <source>Forget this &amp;record</source>
        <translation>删除此记录(&amp;R)</translation>
    </message>
</context>
<context>
    <name>PartsList</name>
    <message>
        <source>%1: no column &quot;%2&quot; in the first %3 rows. The headers found are: %4.</source>
        <translation>%1: 前 %3 行里没有“%2”列。找到的表头有：%4。</translation>
    </message>
    <message>
        <source>%1: a spreadsheet file: save it as CSV in the spreadsheet program and give that file</source>
        <translation>%1: 这是电子表格文件：请在电子表格程序里另存为 CSV，再使用那个文件</translation>
    </message>
    <message>
        <source>Read are: KiCad schematics (.kicad_sch, KiCad 5 .sch), KiCad netlists and XML BOMs, CSV, TSV or semicolon tables with a part-number column (%1), and plain text with one part name per line.</source>
        <translation>可读取的格式：KiCad 原理图（.kicad_sch、KiCad 5 的 .sch）、KiCad 网表和 XML 物料清单、带型号列（%1）的 CSV、TSV 或分号分隔表格，以及每行一个型号的纯文本。</translation>
    </message>
    <message>
        <source>%1: too large (%2 MB; at most %3 MB)</source>
        <translation>%1: 太大（%2 MB；最多 %3 MB）</translation>
    </message>
    <message>
        <source>%1: not a parts list of a format read here. %2</source>
        <translation>%1: 不是本程序能读取的型号列表格式。%2</translation>
    </message>
    <message>
        <source>%1: an XML file of another kind (&lt;%2&gt;). %3</source>
        <translation>%1: 是另一种 XML 文件（&lt;%2&gt;）。%3</translation>
    </message>
    <message>
        <source>%1: not a regular file (a named pipe, a device or a socket), not read</source>
        <translation>%1: 不是普通文件（可能是管道、设备或套接字），不读取</translation>
    </message>
    <message>
        <source>%1: not a readable parts list: elements nested more than %2 deep (line %3)</source>
        <translation>%1: 不是可读的型号列表：元素嵌套超过 %2 层（第 %3 行）</translation>
    </message>
    <message>
        <source>%1: too large for an XML parts list (%2 MB; at most %3 MB)</source>
        <translation>%1: 作为 XML 型号列表太大（%2 MB；最多 %3 MB）</translation>
    </message>
    <message>
        <source>%1: not a readable parts list (line %2: %3)</source>
        <translation>%1: 不是可读的型号列表（第 %2 行: %3）</translation>
    </message>
    <message>
        <source>%1: not a text file</source>
        <translation>%1: 不是文本文件</translation>
    </message>
    <message>
        <source>%1: no part column. The headers found are: %2. A part column is headed by one of: %3.</source>
        <translation>%1: 没有型号列。找到的列标题: %2。型号列的标题应为下列之一: %3。</translation>
    </message>
    <message>
        <source>%1: no part names</source>
        <translation>%1: 没有型号</translation>
    </message>
    <message>
        <source>%1: no part names of three characters or more</source>
        <translation>%1: 没有三个字符以上的型号</translation>
    </message>
    <message>
        <source>%1: no such file</source>
        <translation>%1: 文件不存在</translation>
    </message>
    <message>
        <source>%1: a folder, not a parts list</source>
        <translation>%1: 是文件夹，不是型号列表</translation>
    </message>
</context>
<context>
    <name>QueueController</name>
    <message>
        <source>&amp;Download</source>
        <translation>下载(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Cancel download</source>
        <translation>取消下载(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>重试(&amp;R)</translation>
    </message>
    <message>
        <source>Open the part &amp;page in the browser</source>
        <translation>在浏览器中打开器件网页(&amp;P)</translation>
    </message>
    <message>
        <source>Copy the &amp;link</source>
        <translation>复制链接(&amp;L)</translation>
    </message>
    <message>
        <source>下载完成：%1</source>
        <translation>下载完成：%1</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>%1 不是普通文件（可能是管道、文件夹或设备），程序不读也不写它。</source>
        <translation>%1 不是普通文件（可能是管道、文件夹或设备），程序不读也不写它。</translation>
    </message>
</context>
<context>
    <name>RowAction</name>
    <message>
        <source>意外错误</source>
        <translation>意外错误</translation>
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
    <name>SaveFolder</name>
    <message>
        <source>换行</source>
        <translation>换行</translation>
    </message>
</context>
<context>
    <name>SearchController</name>
    <message>
        <source>型号名称必须大于2个字符！</source>
        <translation>型号名称必须大于2个字符！</translation>
    </message>
    <message>
        <source>没有与 %1 匹配的型号</source>
        <translation>没有与 %1 匹配的型号</translation>
    </message>
    <message>
        <source>数据手册网站返回了错误：%1</source>
        <translation>数据手册网站返回了错误：%1</translation>
    </message>
    <message>
        <source>无法连接数据手册网站：%1</source>
        <translation>无法连接数据手册网站：%1</translation>
    </message>
    <message>
        <source>还没有设置数据手册网站，搜索无法进行。现在设置吗？</source>
        <translation>还没有设置数据手册网站，搜索无法进行。现在设置吗？</translation>
    </message>
    <message>
        <source>没有设置数据手册网站：在 Option 页点击“Datasheet site...”。</source>
        <translation>没有设置数据手册网站：在“选项”页点击“数据手册网站...”。</translation>
    </message>
</context>
<context>
    <name>SearchResultsModel</name>
    <message>
        <source>NO</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>Part no</source>
        <translation>型号</translation>
    </message>
    <message>
        <source>Electronics Description</source>
        <translation>电子元件描述</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>网址</translation>
    </message>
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
    <message>
        <source>The site&apos;s number of the result; * marks a result not downloaded yet</source>
        <translation>网站给出的结果序号；* 表示尚未下载的结果</translation>
    </message>
</context>
<context>
    <name>ShellOps</name>
    <message>
        <source>不是可执行的程序</source>
        <translation>不是可执行的程序</translation>
    </message>
</context>
<context>
    <name>SiteDialog</name>
    <message>
        <source>Datasheet site</source>
        <translation>数据手册网站</translation>
    </message>
    <message>
        <source>The site&apos;s address; searches ask &lt;address&gt;/view.jsp?Searchword=&lt;part&gt;</source>
        <translation>网站的地址；搜索时请求 &lt;地址&gt;/view.jsp?Searchword=&lt;型号&gt;</translation>
    </message>
    <message>
        <source>The address of the host the site&apos;s PDF files come from</source>
        <translation>网站的 PDF 文件所在主机的地址</translation>
    </message>
    <message>
        <source>The address of the server that announces new versions</source>
        <translation>发布新版本的服务器的地址</translation>
    </message>
    <message>
        <source>Search page</source>
        <translation>搜索页</translation>
    </message>
    <message>
        <source>PDF host</source>
        <translation>PDF 主机</translation>
    </message>
    <message>
        <source>Update server</source>
        <translation>更新服务器</translation>
    </message>
    <message>
        <source>What the check and the test found</source>
        <translation>检查和测试的结果</translation>
    </message>
    <message>
        <source>Config.ini: %1</source>
        <translation>Config.ini: %1</translation>
    </message>
    <message>
        <source>&amp;Test</source>
        <translation>测试(&amp;T)</translation>
    </message>
    <message>
        <source>Search the site for %1 and tell what its page lists</source>
        <translation>在网站上搜索 %1 并说明页面列出的内容</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>Write the addresses into Config.ini and use them from now on</source>
        <translation>把地址写入 Config.ini 并立即使用</translation>
    </message>
    <message>
        <source>&amp;Search page:</source>
        <translation>搜索页(&amp;S)：</translation>
    </message>
    <message>
        <source>&amp;PDF host:</source>
        <translation>PDF 主机(&amp;P)：</translation>
    </message>
    <message>
        <source>&amp;Update server:</source>
        <translation>更新服务器(&amp;U)：</translation>
    </message>
    <message>
        <source>PDF host: the name must have at least 4 characters</source>
        <translation>PDF 主机：名称至少要有 4 个字符</translation>
    </message>
    <message>
        <source>Search page: %1</source>
        <translation>搜索页：%1</translation>
    </message>
    <message>
        <source>Asking %1 ...</source>
        <translation>正在请求 %1 ...</translation>
    </message>
    <message>
        <source>无法连接数据手册网站：%1</source>
        <translation>无法连接数据手册网站：%1</translation>
    </message>
    <message numerus="yes">
        <source>The site answered: %n part(s) found for %1.</source>
        <translation>
            <numerusform>网站有回应：搜索 %1 找到 %n 个型号。</numerusform>
        </translation>
    </message>
    <message>
        <source>The site answered, but its page for %1 lists no part: is this the address of the datasheet site?</source>
        <translation>网站有回应，但搜索 %1 的页面中没有型号：这是数据手册网站的地址吗？</translation>
    </message>
    <message>
        <source>数据手册网站返回了错误：%1</source>
        <translation>数据手册网站返回了错误：%1</translation>
    </message>
</context>
<context>
    <name>UpdateController</name>
    <message>
        <source>无法启动更新程序: </source>
        <translation>无法启动更新程序: </translation>
    </message>
    <message>
        <source>%1 没有更新信息。</source>
        <translation>%1 没有更新信息。</translation>
    </message>
    <message>
        <source>%1 没有更新信息（%2）。</source>
        <translation>%1 没有更新信息（%2）。</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>Part &amp;Name:</source>
        <translation>型号名称(&amp;N):</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>搜索(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;DownLoad</source>
        <translation>下载(&amp;D)</translation>
    </message>
    <message>
        <source>Save &amp;Path:</source>
        <translation>保存路径(&amp;P):</translation>
    </message>
    <message>
        <source>&amp;Change</source>
        <translation>更改(&amp;C)</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>技术支持</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>自动检查更新</source>
        <translation>自动检查更新(&amp;U)</translation>
    </message>
    <message>
        <source>自动列出所有文件</source>
        <translation>自动列出所有文件(&amp;L)</translation>
    </message>
    <message>
        <source>自动下载第一项</source>
        <translation>自动下载第一项(&amp;F)</translation>
    </message>
    <message>
        <source>下载完成后自动打开</source>
        <translation>下载完成后自动打开(&amp;O)</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>DownLoad</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>History</source>
        <translation>历史</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>报告</translation>
    </message>
    <message>
        <source>Option</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>The part name to search for; Enter searches (Ctrl+L)</source>
        <translation>要搜索的型号名称；按 Enter 搜索（Ctrl+L）</translation>
    </message>
    <message>
        <source>Search the datasheet site for the part name (Alt+S)</source>
        <translation>在资料网站上搜索该型号（Alt+S）</translation>
    </message>
    <message>
        <source>Download the datasheets of the selected results (Alt+D)</source>
        <translation>下载选中结果的资料（Alt+D）</translation>
    </message>
    <message>
        <source>The folder the datasheets are saved in (Alt+P)</source>
        <translation>保存资料的文件夹（Alt+P）</translation>
    </message>
    <message>
        <source>Choose the save folder (Alt+C)</source>
        <translation>选择保存文件夹（Alt+C）</translation>
    </message>
    <message>
        <source>The pages: Ctrl+1 to Ctrl+%1</source>
        <translation>页面：Ctrl+1 至 Ctrl+%1</translation>
    </message>
    <message>
        <source>The parts found; a double-click or Enter downloads the selected ones</source>
        <translation>找到的型号；双击或按 Enter 下载选中的项</translation>
    </message>
    <message>
        <source>The PDF files of the save folder, * for a new one not opened yet; a double-click opens, F5 lists the folder again, Delete moves the file to the trash</source>
        <translation>保存文件夹中的 PDF 文件，* 表示尚未打开的新文件；双击打开，F5 重新列出文件夹，Delete 把文件移到回收站</translation>
    </message>
    <message>
        <source>Every datasheet downloaded; a click on a column sorts by it, a double-click opens, Ctrl+F shows only the rows with a text</source>
        <translation>下载过的所有资料；单击列标题按该列排序，双击打开，Ctrl+F 只显示含有某段文字的行</translation>
    </message>
    <message>
        <source>What the program has done since it started</source>
        <translation>程序启动以来所做的事</translation>
    </message>
    <message>
        <source>Options, kept in Set.ini</source>
        <translation>选项，保存在 Set.ini 中</translation>
    </message>
    <message>
        <source>Ask the update server for a newer version at every start (Alt+U)</source>
        <translation>每次启动时向更新服务器查询新版本（Alt+U）</translation>
    </message>
    <message>
        <source>List the PDF files of the save folder on the DownLoad page (Alt+L)</source>
        <translation>在下载页列出保存文件夹中的 PDF 文件（Alt+L）</translation>
    </message>
    <message>
        <source>Download the first result as soon as a search ends (Alt+F)</source>
        <translation>搜索结束后立即下载第一项（Alt+F）</translation>
    </message>
    <message>
        <source>Open each datasheet once it is saved (Alt+O)</source>
        <translation>每份资料保存后即打开（Alt+O）</translation>
    </message>
    <message>
        <source>The library is reading the save folder&apos;s PDFs</source>
        <translation>资料库正在读取保存文件夹中的 PDF</translation>
    </message>
    <message>
        <source>Library</source>
        <translation>资料库</translation>
    </message>
    <message numerus="yes">
        <source>还有 %n 个下载正在进行或等待，关闭将停止它们。仍要关闭吗？</source>
        <translation>
            <numerusform>还有 %n 个下载正在进行或等待，关闭将停止它们。仍要关闭吗？</numerusform>
        </translation>
    </message>
    <message>
        <source>Datasheet si&amp;te...</source>
        <translation>数据手册网站(&amp;T)...</translation>
    </message>
    <message>
        <source>Lan&amp;guage:</source>
        <translation>语言(&amp;G)：</translation>
    </message>
    <message>
        <source>Built-in</source>
        <translation>内置</translation>
    </message>
    <message>
        <source>The addresses of the datasheet site and the update server, kept in Config.ini (Alt+T)</source>
        <translation>数据手册网站和更新服务器的地址，保存在 Config.ini 中（Alt+T）</translation>
    </message>
    <message>
        <source>The language of the window&apos;s texts, from the next start (Alt+G)</source>
        <translation>窗口文字的语言，下次启动时生效（Alt+G）</translation>
    </message>
    <message>
        <source>The window changes to %1 when Vellumar starts next.</source>
        <translation>下次启动 Vellumar 时窗口将使用%1。</translation>
    </message>
</context>
</TS>
