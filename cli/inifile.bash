# SPDX-License-Identifier: MIT
# bash completion of inifile: its commands and options, file names, and the
# sections and keys of the file named on the command line, read with the
# tool itself. Needs nothing but bash (not the bash-completion package's
# helpers), so that it also works sourced on its own.

# Sets COMPREPLY to the lines of the tool's output that begin with the word
# being completed, each quoted for the shell.
_inifile_names()
{
    local cur=$1 name
    shift
    local IFS=$'\n'
    for name in $("$@" 2>/dev/null); do
        [[ $name == "$cur"* ]] && COMPREPLY+=("$(printf '%q' "$name")")
    done
}

# A word as the shell would read it: without its quotes or backslashes
# (COMP_WORDS holds the words as they were typed).
_inifile_unquote()
{
    local text=$1 plain="" c j
    if [[ $text == \'* ]]; then
        text=${text#\'}
        printf '%s' "${text%\'}"
        return
    fi
    if [[ $text == \"* ]]; then
        text=${text#\"}
        text=${text%\"}
    fi
    for ((j = 0; j < ${#text}; j++)); do
        c=${text:j:1}
        if [[ $c == \\ ]]; then
            ((j++))
            c=${text:j:1}
        fi
        plain+=$c
    done
    printf '%s' "$plain"
}

_inifile()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local tool=${COMP_WORDS[0]}
    [[ $tool == \~/* ]] && tool=$HOME/${tool#\~/}
    COMPREPLY=()

    # The command, the arguments before the word being completed, whether
    # --strict was given, the layer options given (which stand for FILE),
    # and the option whose value is being completed.
    local command="" ended="" strict="" wants="" word i
    local -a args=() layers=()
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        wants=""
        if [[ -z $ended && $word == -- ]]; then
            ended=1
        elif [[ -z $ended && $word == --* ]]; then
            [[ $word == --strict ]] && strict=--strict
            case $word in
            --default | --comment | --format | --prefix | --value | --block | --where | --to)
                if ((i + 1 == COMP_CWORD)); then
                    wants=$word
                else
                    ((i++))
                fi
                ;;
            --layer | --dropins | --search | --dirs | --root)
                if ((i + 1 == COMP_CWORD)); then
                    wants=$word
                else
                    layers+=("$word" "$(_inifile_unquote "${COMP_WORDS[i + 1]}")")
                    ((i++))
                fi
                ;;
            esac
        elif [[ -z $ended && ($word == -h || ($word == -z && ($command == get || $command == list))) ]]; then
            :
        elif [[ -z $command ]]; then
            command=$word
        else
            args+=("$(_inifile_unquote "$word")")
        fi
    done

    if [[ -n $wants ]]; then
        if [[ $wants == --format ]]; then
            case $command in
            get) mapfile -t COMPREPLY < <(compgen -W "json" -- "$cur") ;;
            list) mapfile -t COMPREPLY < <(compgen -W "lines sh json" -- "$cur") ;;
            esac
        elif [[ $wants == --block && $command == set ]]; then
            mapfile -t COMPREPLY < <(compgen -W "new" -- "$cur")
        elif [[ $wants == --layer || $wants == --dropins || $wants == --to ]]; then
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        elif [[ $wants == --root ]]; then
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        fi
        return 0
    fi
    if [[ -z $ended && $cur == -* ]]; then
        local options="--inline-comments --strict --help --layer --dropins --search --dirs --root"
        case $command in
        "") options="--help --version --strict" ;;
        get) options="--default --all --format -z --show-origin --blocks --block --where $options" ;;
        set) options="--comment --existing --add --all --bare --to --verbose --blocks --block --where $options" ;;
        del) options="--existing --value --reset --to --verbose --blocks --block --where $options" ;;
        merge) options="--to --verbose $options" ;;
        list) options="--format --prefix -z --show-origin --blocks --block --where $options" ;;
        check) options="--lint $options" ;;
        cat-config) options="--effective $options" ;;
        esac
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return 0
    fi
    if [[ -z $command ]]; then
        mapfile -t COMPREPLY < <(compgen -W "get set del merge list check format layers cat-config" -- "$cur")
        return 0
    fi

    # The layers stand for FILE, and name the files that the names come from.
    local readable=""
    if ((${#layers[@]} > 0)); then
        args=("" "${args[@]}")
        readable=1
    fi
    local file=${args[0]-}
    [[ $file == \~/* ]] && file=$HOME/${file#\~/}
    local what=file
    case $command:${#args[@]} in
    get:0 | set:0 | del:0 | list:0 | merge:0 | merge:1 | format:0 | check:* | layers:0 | cat-config:0) what="file" ;;
    get:1 | set:1 | del:1 | list:1) what=section ;;
    get:2 | set:2 | del:2) what=key ;;
    *) what="" ;;
    esac
    case $what in
    file)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        ;;
    section)
        if [[ -n $readable ]]; then
            _inifile_names "$(_inifile_unquote "$cur")" "$tool" list $strict "${layers[@]}"
        elif [[ $file != - && -r $file ]]; then
            _inifile_names "$(_inifile_unquote "$cur")" "$tool" list $strict -- "$file"
        fi
        ;;
    key)
        if [[ -n $readable ]]; then
            _inifile_names "$(_inifile_unquote "$cur")" "$tool" list $strict "${layers[@]}" -- "${args[1]}"
        elif [[ $file != - && -r $file ]]; then
            _inifile_names "$(_inifile_unquote "$cur")" "$tool" list $strict -- "$file" "${args[1]}"
        fi
        ;;
    esac
    return 0
}

complete -F _inifile inifile
