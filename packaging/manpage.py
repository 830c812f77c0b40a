"""Writes the manual page of varirer-cli from its own help text (what it prints when started
without a command), so that the page lists exactly the commands the program has.

usage: python3 manpage.py VARIRER_CLI VERSION OUT.1"""
import re
import subprocess
import sys


def escape(text):
    """Text as troff shows it: backslashes doubled, a leading dot or quote kept literal, dashes as
    minus signs."""
    text = text.replace('\\', '\\e').replace('-', '\\-')
    return '\\&' + text if text[:1] in ('.', "'") else text


def main():
    program, version, out = sys.argv[1:4]
    run = subprocess.run([program], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                         check=False)
    commands = []
    for line in run.stdout.splitlines():
        match = re.match(r'^\s+varirer-cli\s+(\S+)(.*?)(?:\s{2,}(\S.*))?$', line)
        if match:
            name, arguments, summary = match.group(1), match.group(2).strip(), match.group(3)
            commands.append((name, arguments, summary or ''))
    if not commands:
        sys.exit('manpage.py: no commands in the help text of ' + program)
    page = [
        '.TH VARIRER\\-CLI 1 "" "varirer %s" "User Commands"' % escape(version),
        '.SH NAME',
        'varirer\\-cli \\- read, write and check Varirer stories and packages from scripts',
        '.SH SYNOPSIS',
        '.B varirer\\-cli',
        '.I COMMAND',
        '[\\fIARGUMENTS\\fR]',
        '.SH DESCRIPTION',
        'The command\\-line face of the Varirer editor and Player: it reads a story (.varirer), '
        'a package (.mrpak) or a model file, writes documents, packages, browser pages, Java '
        'timeline text and videos, and draws frames, as the programs do. It prints its results '
        'as JSON on standard output and its progress and errors on standard error.',
        '.SH COMMANDS',
    ]
    for name, arguments, summary in commands:
        page.append('.TP')
        page.append('.B %s' % escape(name) + (' ' + escape(arguments) if arguments else ''))
        page.append(escape(summary) if summary else '')
    page += [
        '.SH EXIT STATUS',
        '0 when the command did all it was asked, 1 when it failed or left something out (each '
        'failure named on standard error), 2 for a command line it does not understand.',
    ]
    with open(out, 'w', encoding='utf-8') as f:
        f.write('\n'.join(page) + '\n')


if __name__ == '__main__':
    main()
