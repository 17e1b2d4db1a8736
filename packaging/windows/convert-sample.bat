@echo off
rem SPDX-License-Identifier: MIT
rem Converts SAMPLE.VNX, the sample catalog beside this file, with the answers
rem of the first run in README.txt, given from a file as a Command Prompt
rem gives them: field 3, abbreviations, blank fields and fields beginning with
rem UNK. NEW.VNX is written beside it. Then it waits for a key, so that the
rem window stays open to be read.
cd /d "%~dp0"
set "answers=%TEMP%\skymarks-sample-answers.txt"
> "%answers%" echo SAMPLE
>> "%answers%" echo 3
>> "%answers%" echo 3
>> "%answers%" echo N
>> "%answers%" echo Y
>> "%answers%" echo UNK
skymarks.exe < "%answers%"
del "%answers%"
echo.
echo NEW.VNX is in %CD%
pause
