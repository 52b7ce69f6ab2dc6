printf '\033[2J\033[H\033[1;36m'; figlet -f standard "oxcatch-run"; printf '\033[0m'
printf '\033[44;1;33m╔══════════════════════════════════════════╗\033[0m\n'
printf '\033[44;1;33m║\033[0;44;37m  any terminal program, captured as .ANS  \033[1;33m║\033[0m\n'
printf '\033[44;1;33m╚══════════════════════════════════════════╝\033[0m\n\n'
for i in 0 1 2 3 4 5 6 7; do printf "\033[4${i}m  \033[10${i}m  "; done; printf '\033[0m\n'
for i in 0 1 2 3 4 5 6 7; do printf "\033[3${i}m▓▓\033[9${i}m▓▓"; done; printf '\033[0m\n'
printf '\033[38;2;255;140;0mtrue colour\033[0m \033[38;5;129m256 colours\033[0m ░▒▓█ ☺ ♥ ♦\n'
sleep 1.5
