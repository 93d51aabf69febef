// Every text of the calculation dialogue, as the code page 866 bytes the
// program prints. Blanks at either end belong to the texts: they place the
// title block and set the prompts off from the answers. "(В)" holds the
// Cyrillic Ve, "(A)" the Latin A.
#pragma once

#include "charset/code_page_866.h"
#include "console/console.h"

namespace vornellumbrik::texts {

// The title block.
inline constexpr Text kTitleStars =
    "                   ************************************************"_cp866;
inline constexpr Text kTitle = "                                 Vornellumbrik v 1.2"_cp866;
inline constexpr Text kPressEnterToContinue =
    "                          Нажмите ENTER для продолжения"_cp866;
inline constexpr Text kHowManyWindings = "Сколько вторичных обмоток в трансформаторе"_cp866;

// The design values.
inline constexpr Text kPrimaryVoltage = "Напряжение первичной обмотки U1 (В) "_cp866;
inline constexpr Text kSecondaryVoltage = "Напряжение вторичной обмотки U2 (В) "_cp866;
inline constexpr Text kSecondaryCurrent = "Сила тока во вторичной обмотке I2 (A) "_cp866;
inline constexpr Text kFirstSecondaryVoltage = "Напряжение вторичной обмотки №1 U2 (В) "_cp866;
inline constexpr Text kSecondSecondaryVoltage = "Напряжение вторичной обмотки №2 U3 (В) "_cp866;
inline constexpr Text kFirstSecondaryCurrent = "Сила тока во вторичной обмотке №1 I2 (A) "_cp866;
inline constexpr Text kSecondSecondaryCurrent = "Сила тока во вторичной обмотке №2 I3 (A) "_cp866;
inline constexpr Text kCoreSection = " Сечение рабочего керна S (см^2) "_cp866;
inline constexpr Text kTurnsCoefficient = " Коэффициент k "_cp866;

inline constexpr Text kBadValue = "*** Ошибка! Повторите ввод данных ***"_cp866;
inline constexpr Text kWeakCore =
    "Сердечник слабоват! Продолжить расчёт,? 1- Да; 2 - Ввести данные заново "_cp866;
inline constexpr Text kPressEnterToExit = "Нажмите ENTER для выхода из программы"_cp866;

// The results block.
inline constexpr Text kResultsTopStars = "*************************************************"_cp866;
inline constexpr Text kResultsBottomStars =
    "**************************************************"_cp866;
inline constexpr Text kPrimaryTurns = "Число витков в первичной обмотке W1="_cp866;
inline constexpr Text kPrimaryCurrent = "Сила тока в первичной обмотке I1="_cp866;
inline constexpr Text kPrimaryWire = "Диаметр провода первичной обмотки D1="_cp866;
inline constexpr Text kSecondaryTurns = "Число витков во вторичной обмотке W2="_cp866;
inline constexpr Text kSecondaryWire = "Диаметр провода вторичной обмотки D2="_cp866;
inline constexpr Text kFirstSecondaryTurns = "Число витков во вторичной обмотке №1 W2="_cp866;
inline constexpr Text kFirstSecondaryWire = "Диаметр провода вторичной обмотки №1 D2="_cp866;
inline constexpr Text kSecondSecondaryTurns = "Число витков во вторичной обмотке №2 W3="_cp866;
inline constexpr Text kSecondSecondaryWire = "Диаметр провода вторичной обмотки №2 D3="_cp866;
inline constexpr Text kAmperes = "A"_cp866;
inline constexpr Text kSquareMillimetres = "мм^2"_cp866;

}  // namespace vornellumbrik::texts
