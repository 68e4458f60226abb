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
    {"Edit System Shortcuts", "Bearbeite ", nullptr, nullptr},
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
