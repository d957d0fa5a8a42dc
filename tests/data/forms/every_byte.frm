            ___   _   _   ___   ____   ____   _____  _      
           / _ \ | | | | / _ \ |  _ \ |  _ \ | ____|| |     
          | | | || | | || | | || |_/ /| |_/ /|  _|  | |     
          | |_| || |_| || |_| ||  _ \ |  _ \ | |___ | |___  
           \__\_\ \___/  \___/ |_| \_\|____/ |_____||_____| 
Apply form for: Writer 
ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄş/ General Information /şÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ
                                 Handle.:   2;Pwnedœ
                  2 Letter Abbreviation.:   Eb
                              Real Name.:   ›1G›2K
                          Other Aliases.:   Say "Hi", Then Go
                                 E-Mail.:   =Hyperlink(1)
                         Street Address.:   -5 +6
                            City, State.:   'Quoted'
                                Country.:   @Home
                                Zipcode.:   A:   B
                           Phone Number.:   
                            Current Age.:    X
                              Birthdate.:   
                      Current Ocupation.:   
                        Current Machine.:   
                          Past Machines.:   
                         Current Affils.:   
                Who You Know In Quorbel?:   
ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄş/ Writer Information /şÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ
               How Long You'Re Modeming?:   €‚ƒ„…†‡ˆ‰Š‹Œ‘’“”•–—˜™š›œŸ ¡¢£¤¥¦§¨©ª«¬­®¯°
                How Long You'Re Writing?:   ±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏĞÑÒÓÔÕÖ×ØÙÚÛÜİŞßàá
      Whatta Kind Of Texts Do You Write?:   âãäåæçèéêëìíîïğñòóôõö÷øùúûüışÿ
         What'S Your Self-Rating (0-10)?:   
    Any Additional Comments? Write'Em...:   The End
ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ
<EOF>
