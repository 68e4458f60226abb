#include "shell/Translation.h"

#include <atomic>

namespace shell {

namespace {

struct TranslationEntry {
    const char* key;
    const char* german;
    const char* russian;
    const char* chinese;
};

// Texts are used exactly as stored.
const TranslationEntry kTable[] = {
    {"File", "File", "Файл", "文件"},
    {"Exit", "Beenden", "Выход", "闭"},
    {"Cancel", "Abbrechen", "Отмена", "中断"},
    {"OK", "OK", "ОК", "确定"},
    {"Updater", "Aktualisieren", "Обновление", "把某事更新"},
    {"Default Layout", "Standartlayout", "Стандартная раскладка", nullptr},
    {"Send Config to Network", "Konfiguration an Netzwerk übertragenm", "Передать конфигурацию в сеть", nullptr},
    {"Receive Config from Network", "Konfiguration aus Netzwerk holen", "Получить конфигурацию из сети", "从网络接收配置"},
    {"Import System", "System laden", "Загрузить систему", "导入系统"},
    {"Export System", "System speichern", "Сохранить систему", "导出系统"},
    {"Scan Network", "Netzwerk durchsuchen", "Сканировать сеть", "扫描网络"},
    {"Meter Bridge", "Pegelanzeige", "Индикаторы уровня", "电平表"},
    {"Mute", "Stumm", "Выключить звук", "静音"},
    {"UnMute", "Stumm aus", "Включить звук", "取消静音"},
    {"Store Device Param", "Geräteparameter speichern", "Сохранить параметры устройства", "保存设备参数"},
    {"Settings", "Einstellungen", "Настройки", "设置"},
    {"User Mode", "Benutzermodus", "Режим пользователя", "用户模式"},
    {"Help", "Hilfe", "Справка", "帮助"},
    {"About", "Über", "О программе", "关于"},
    {"Tools", "Werkzeuge", "Инструменты", "工具"},
    {"Encryption Dialog", "Verschlüsselung", "Шифрование", "加密对话框"},
    {"DeviceList", "Geräteliste", "Список устройств", "设备列表"},
    {"DevManager", "Geräte", "Устройства", "设备管理"},
    {"GroupManager", "Gruppen", "Группы", "组管理"},
    {"NewGroupManager", "Rack-Designer", "Дизайнер стойки", "机架设计"},
    {"Interfaces", "Schnittstellen", "Интерфейсы", "接口"},
    {"closing...", "wird beendet...", "закрытие...", "正在关闭..."},
    {"Killing Application", "Programm wird beendet", "Завершение программы", "正在终止程序"},
    {"Error on loading SystemFiles. Killing Application", "Fehler beim Laden der Systemdateien. Programm wird beendet",
     "Ошибка загрузки системных файлов. Завершение программы", "加载系统文件出错。正在终止程序"},
    {"idents.dat$ not found", "idents.dat$ nicht gefunden", "idents.dat$ не найден", "未找到 idents.dat$"},
    {"Could not identify the manufacturer", "Hersteller konnte nicht erkannt werden", "Не удалось определить производителя",
     "无法识别制造商"},
    {"Please Restart Software", "Bitte Software neu starten", "Перезапустите программу", "请重新启动软件"},
    {"Wrong Password", "Falsches Passwort", "Неверный пароль", "密码错误"},
    {"Password for Manufacturer", "Passwort für Hersteller", "Пароль производителя", "制造商密码"},
    {"Password for SuperUser", "Passwort für SuperUser", "Пароль суперпользователя", "超级用户密码"},
    {"Password for Debug", "Passwort für Debug", "Пароль отладки", "调试密码"},
    {"Password:", "Passwort:", "Пароль:", "密码:"},
    {"User", "Benutzer", "Пользователь", "用户"},
    {"Manufacturer", "Hersteller", "Производитель", "制造商"},
    {"SuperUser", "SuperUser", "Суперпользователь", "超级用户"},
    {"Debug Mode", "Debug-Modus", "Режим отладки", "调试模式"},
    {"APP TITLE", "PROGRAMMTITEL", "НАЗВАНИЕ", "程序标题"},
    {"Running", "Läuft", "Выполняется", "运行中"},
    {"Decrypt File(s)", "Datei(en) entschlüsseln", "Расшифровать файлы", "解密文件"},
    {"Encrypt File(s)", "Datei(en) verschlüsseln", "Зашифровать файлы", "加密文件"},
    {"Close", "Schließen", "Закрыть", "关闭"},
    {"Keep Filename", "Dateiname beibehalten", "Сохранить имя файла", "保留文件名"},
    {"Clear", "Löschen", "Очистить", "清除"},
    {"En-/ Decrypt Files", "Dateien ver-/entschlüsseln", "Шифрование файлов", "加密/解密文件"},
    {"OEM", "OEM", "OEM", "OEM"},
    {"Progress", "Fortschritt", "Ход выполнения", "进度"},
    {"NVA", "NVA", "NVA", "NVA"},
    {"Encrypt files for user mode or decrypt files to edit.",
     "Dateien für den Benutzermodus verschlüsseln oder zum Bearbeiten entschlüsseln.",
     "Зашифруйте файлы для режима пользователя или расшифруйте их для правки.", "为用户模式加密文件或解密文件以便编辑。"},
    {"Canceled", "Abgebrochen", "Отменено", "已取消"},
    {"Select files to ", "Dateien wählen zum ", "Выберите файлы: ", "选择文件以"},
    {"Encrypt", "Verschlüsseln", "Зашифровать", "加密"},
    {"Decrypt", "Entschlüsseln", "Расшифровать", "解密"},
    {"encrypt object list not allowed", "Verschlüsseln der Objektliste nicht erlaubt", "Шифрование списка объектов запрещено",
     "不允许加密对象列表"},
    {"Language", "Sprache", "Язык", "语言"},
    {"Admin", "Verwaltung", "Администрирование", "管理"},
    {"Loading...", "Lädt...", "Загрузка...", "正在加载..."},
    // The settings dialogs and the dialogs on one device.
    {"User Settings", "Benutzereinstellungen", "Настройки пользователя", "用户设置"},
    {"Edit System Shortcuts", "Bearbeite ", "Изменить быстрые системы", "编辑系统快捷方式"},
    {"Edit", "Bearbeiten", "Изменить", "编辑"},
    {"Show Info", "Info anzeigen", "Показать сведения", "显示信息"},
    {"Edit Objects", "Objekte bearbeiten", "Изменить объекты", "编辑对象"},
    {"System", "System", "Система", "系统"},
    {"Network", "Netzwerk", "Сеть", "网络"},
    {"Max Retries", "Max. Wiederholungen", "Макс. попыток", "最大重试次数"},
    {"Automatic reconnect", "Automatisch neu verbinden", "Автоматическое переподключение", "自动重新连接"},
    {"Default Device name", "Standard-Gerätename", "Имя устройства по умолчанию", "默认设备名称"},
    {"Lite Version", "Lite-Version", "Облегчённая версия", "精简版"},
    {"Screen Resolution", "Bildschirmauflösung", "Разрешение экрана", "屏幕分辨率"},
    {"normal", "normal", "обычное", "正常"},
    {"mid", "mittel", "среднее", "中"},
    {"high", "hoch", "высокое", "高"},
    {"Manufacturer Settings", "Herstellereinstellungen", "Настройки производителя", "制造商设置"},
    {"Debug Level", "Protokollstufe", "Уровень журнала", "日志级别"},
    {"None", "Keine", "Нет", "无"},
    {"EMERGE", "NOTFALL", "АВАРИЯ", "紧急"},
    {"Alert", "Alarm", "Тревога", "警报"},
    {"Critical", "Kritisch", "Критично", "严重"},
    {"Warning", "Warnung", "Предупреждение", "警告"},
    {"Note", "Hinweis", "Замечание", "注意"},
    {"Info", "Info", "Сведения", "信息"},
    {"Debug", "Debug", "Отладка", "调试"},
    {"Library in UserMode", "Bibliothek im Benutzermodus", "Библиотека в режиме пользователя", "用户模式下的库"},
    {"Modify Speaker Library", "Lautsprecherbibliothek ändern", "Изменять библиотеку громкоговорителей", "修改扬声器库"},
    {"Modify Preset Library", "Presetbibliothek ändern", "Изменять библиотеку пресетов", "修改预设库"},
    {"&User can edit settings", "&Benutzer darf Einstellungen ändern", "&Пользователь может менять настройки",
     "用户可编辑设置(&U)"},
    {"Normal user can edit and modify snapshots", "Normale Benutzer dürfen Schnappschüsse bearbeiten",
     "Обычный пользователь может изменять снимки", "普通用户可以编辑和修改快照"},
    {"Hide Toolbar", "Werkzeugleiste ausblenden", "Скрыть панель инструментов", "隐藏工具栏"},
    {"Merging", "Zusammenführen", "Объединение", "合并"},
    {"Include Setting special Parameters ", "Spezielle Einstellungsparameter einbeziehen ",
     "Включать особые параметры настройки ", "包含特殊设置参数 "},
    {"Clear Firmware", "Firmware löschen", "Очистка прошивки", "清除固件"},
    {"Clear firmware on update", "Firmware beim Aktualisieren löschen", "Очищать прошивку при обновлении",
     "更新时清除固件"},
    {"User Information", "Benutzerhinweise", "Сообщения пользователю", "用户提示"},
    {"Inform if Devices with same Name", "Bei Geräten gleichen Namens melden", "Сообщать об устройствах с одинаковым именем",
     "设备重名时提示"},
    {"Inform if Update Required", "Melden, wenn Aktualisierung nötig", "Сообщать о необходимости обновления",
     "需要更新时提示"},
    {"Qualified User Password", "Passwort des qualifizierten Benutzers", "Пароль квалифицированного пользователя",
     "高级用户密码"},
    {"unchanged", "unverändert", "без изменений", "不变"},
    {"System Shortcuts", "System-Schnellzugriffe", "Быстрые системы", "系统快捷方式"},
    {"System Settings", "Systemeinstellungen", "Системные настройки", "系统设置"},
    {"Set filenames for system snapshots", "Dateinamen für System-Schnappschüsse festlegen",
     "Задайте имена файлов для снимков системы", "设置系统快照的文件名"},
    {"Selecting systems for snapshot", "Systeme für Schnappschüsse wählen", "Выбор систем для снимков",
     "选择快照系统"},
    {"LoadSystem1", "System laden 1", "Загрузить систему 1", "加载系统 1"},
    {"LoadSystem2", "System laden 2", "Загрузить систему 2", "加载系统 2"},
    {"LoadSystem3", "System laden 3", "Загрузить систему 3", "加载系统 3"},
    {"LoadSystem4", "System laden 4", "Загрузить систему 4", "加载系统 4"},
    {"LoadSystem5", "System laden 5", "Загрузить систему 5", "加载系统 5"},
    {"LoadSystem6", "System laden 6", "Загрузить систему 6", "加载系统 6"},
    {"LoadSystem7", "System laden 7", "Загрузить систему 7", "加载系统 7"},
    {"LoadSystem8", "System laden 8", "Загрузить систему 8", "加载系统 8"},
    {"Open", "Öffnen", "Открыть", "打开"},
    {"Enable &Automatic System Update", "&Automatische Systemaktualisierung", "&Автоматическое обновление системы",
     "启用自动系统更新(&A)"},
    {"Load System", "System laden", "Загрузить систему", "加载系统"},
    {"KELO System files", "KELO-Systemdateien", "Файлы систем KELO", "KELO 系统文件"},
    {"All files", "Alle Dateien", "Все файлы", "所有文件"},
    {"EditObjectlistLayout", "Objektliste bearbeiten", "Изменение списка объектов", "编辑对象列表"},
    {"Edit Objectlist", "Objektliste bearbeiten", "Изменить список объектов", "编辑对象列表"},
    {"Index", "Index", "Индекс", "索引"},
    {"Object", "Objekt", "Объект", "对象"},
    {"Name", "Name", "Имя", "名称"},
    {"Type", "Typ", "Тип", "类型"},
    {"Size", "Größe", "Размер", "大小"},
    {"Flags", "Flags", "Флаги", "标志"},
    {"Value", "Wert", "Значение", "值"},
    {"Preset", "Preset", "Пресет", "预设"},
    {"Speaker", "Lautsprecher", "Громкоговоритель", "扬声器"},
    {"Setting", "Einstellung", "Настройка", "设置项"},
    {"LibUpdate Preset0", "Bibl.-Update Preset0", "Обновл. библ. пресет 0", "库更新预设0"},
    {"The object list can be edited in manufacturer or debug mode only",
     "Die Objektliste ist nur im Hersteller- oder Debug-Modus bearbeitbar",
     "Список объектов можно изменять только в режиме производителя или отладки", "只有在制造商模式或调试模式下才能编辑对象列表"},
    {"ShowInfo", "Geräteinfo", "Сведения об устройстве", "设备信息"},
    {"Device Info", "Geräteinfo", "Сведения об устройстве", "设备信息"},
    {"DeviceType\n", "Gerätetyp\n", "Тип устройства\n", "设备类型\n"},
    {"Manu. Name", "Herstellername", "Имя от производителя", "出厂名称"},
    {"UserName", "Benutzername", "Имя пользователя", "用户名"},
    {"Serial", "Seriennummer", "Серийный номер", "序列号"},
    {"Kennung", "Kennung", "Код производителя", "制造商代码"},
    {"devid", "Geräte-ID", "ID устройства", "设备编号"},
    {"Date", "Datum", "Дата", "日期"},
    {"HWVersion", "HW-Version", "Версия оборудования", "硬件版本"},
    {"SWVersion", "SW-Version", "Версия ПО", "软件版本"},
    {"Connection", "Verbindung", "Подключение", "连接"},
    {"Address", "Adresse", "Адрес", "地址"},
    {"LibraryName", "Bibliotheksname", "Имя библиотеки", "库名称"},
    {"SpkLib", "Lautsprecherbibl.", "Библ. громкоговорителей", "扬声器库"},
    {"Errors", "Fehler", "Ошибки", "错误"},
    {"Max Group Level", "Max. Gruppenebene", "Макс. уровень групп", "最大组级别"},
    {"Act Group Level", "Akt. Gruppenebene", "Текущий уровень групп", "当前组级别"},
    {"IsPhysical", "Reales Gerät", "Реальное устройство", "实际设备"},
    {"IsInSys", "Im System", "В системе", "在系统中"},
    {"Device Settings", "Geräteeinstellungen", "Настройки устройства", "设备设置"},
    {"Device name", "Gerätename", "Имя устройства", "设备名称"},
    {"here you can change the device name", "hier können Sie den Gerätenamen ändern", "здесь можно изменить имя устройства",
     "可在此更改设备名称"},
    {"DeviceTypeName", "Gerätetyp", "Тип устройства", "设备类型"},
    {"Connection/ Port", "Verbindung/ Port", "Подключение/ порт", "连接/端口"},
    {"CANCEL", "ABBRECHEN", "ОТМЕНА", "取消"},
    {"Please check name. Only 'a..z','A..Z','0..9','_','-' are allowed. max size is 16",
     "Bitte Namen prüfen. Nur 'a..z','A..Z','0..9','_','-' sind erlaubt, höchstens 16 Zeichen",
     "Проверьте имя. Допустимы только 'a..z','A..Z','0..9','_','-', не более 16 символов",
     "请检查名称。只允许 'a..z','A..Z','0..9','_','-'，最多 16 个字符"},
    {"Name already used or empty. Please choose another name", "Name schon vergeben oder leer. Bitte anderen Namen wählen",
     "Имя уже занято или пустое. Выберите другое имя", "名称已被使用或为空。请选择其他名称"},
};

std::atomic<Language> currentLanguage{Language::English};

} // namespace

void SetLanguage(Language language) { currentLanguage.store(language); }

Language GetLanguage() { return currentLanguage.load(); }

bool LanguageFromText(std::string_view text, Language& language)
{
    const std::pair<std::string_view, Language> names[] = {
        {"en", Language::English}, {"de", Language::German}, {"ru", Language::Russian}, {"zh", Language::Chinese}};
    for (const auto& [name, value] : names) {
        if (name == text) {
            language = value;
            return true;
        }
    }
    return false;
}

std::string Translate(std::string_view key, Language language)
{
    for (const auto& entry : kTable) {
        if (key != entry.key)
            continue;
        const char* text = language == Language::German ? entry.german
            : language == Language::Russian             ? entry.russian
            : language == Language::Chinese             ? entry.chinese
                                                        : nullptr;
        return text != nullptr && *text != '\0' ? std::string(text) : std::string(key);
    }
    return std::string(key);
}

std::string Translate(std::string_view key) { return Translate(key, GetLanguage()); }

} // namespace shell
